#pragma once
// Creates a component of a class named in a form description.
#include <memory>
#include <string>

namespace platform {

class TComponent;
class TOwnerForm;

// Throws EError for a class the platform does not know.
std::unique_ptr<TComponent> CreateComponent(const std::string& className, TOwnerForm* owner);

}  // namespace platform
