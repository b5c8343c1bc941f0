#pragma once
// The vocabulary of stored form descriptions: the classes a description may
// name, each with the properties it takes (and the type of their values) and
// the events it raises. One table for the two readers of a description: the
// form compiler checks a description against it when the program is built,
// and the components apply each property and bind each event through it at
// run time (platform/widgets binds each entry to the member the table names,
// so an entry that no member applies does not compile). No Qt here: the
// compiler is built before the components.
#include <climits>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Colors.h"
#include "platform/core/FindOptions.h"
#include "platform/core/FormLoader.h"
#include "platform/core/NamedEnum.h"

namespace platform {

// --- the enumerations a description names -----------------------------------

#define SCRIVORA_POSITIONS(X) X(poDesigned) X(poScreenCenter)
SCRIVORA_NAMED_ENUM(TPosition, int, SCRIVORA_POSITIONS)
// Only the top and bottom edges take aligned controls.
#define SCRIVORA_ALIGNS(X) X(alNone) X(alTop) X(alBottom)
SCRIVORA_NAMED_ENUM(TAlign, int, SCRIVORA_ALIGNS)
#define SCRIVORA_BEVEL_CUTS(X) X(bvNone) X(bvLowered) X(bvRaised)
SCRIVORA_NAMED_ENUM(TBevelCut, int, SCRIVORA_BEVEL_CUTS)
#define SCRIVORA_ALIGNMENTS(X) X(taLeftJustify) X(taCenter) X(taRightJustify)
SCRIVORA_NAMED_ENUM(TAlignment, int, SCRIVORA_ALIGNMENTS)
// The one kind of stock button: Annuler, with its glyph, Escape and result 2.
#define SCRIVORA_BUTTON_KINDS(X) X(bkCancel)
SCRIVORA_NAMED_ENUM(TBitBtnKind, int, SCRIVORA_BUTTON_KINDS)

// --- the types of values ----------------------------------------------------

// What a property's value may be.
enum class TValueType {
  Integer,      // a number that fits an int, within the type's bounds
  Boolean,      // True or False
  Text,         // a quoted text
  Identifier,   // any identifier: the name of a component
  Choice,       // one identifier of the type's names
  Options,      // a set of identifiers of the type's names
  TextOrLines,  // a quoted text, or a set of lines
};

struct TPropertyType {
  TValueType value;
  // Choice and Options: the identifiers taken; for an enumeration, its names.
  std::span<const std::string_view> names = {};
  // Choice and Options: the message before a name not among them ("Biseau
  // inconnu : bvDeep"); a Choice without one says "Valeur incorrecte pour la
  // propriété NAME : VALUE".
  const char* unknown = nullptr;
  // Integer: the bounds, and the message before a number beyond them.
  int min = INT_MIN;
  int max = INT_MAX;
  const char* outOfBounds = nullptr;
};

inline constexpr TPropertyType kInteger{.value = TValueType::Integer};
inline constexpr TPropertyType kBoolean{.value = TValueType::Boolean};
inline constexpr TPropertyType kText{.value = TValueType::Text};
inline constexpr TPropertyType kComponentName{.value = TValueType::Identifier};
inline constexpr TPropertyType kTextOrLines{.value = TValueType::TextOrLines};

inline constexpr TPropertyType kPositionType{
    .value = TValueType::Choice, .names = TPositionNames, .unknown = "Position inconnue"};
inline constexpr TPropertyType kAlignType{
    .value = TValueType::Choice, .names = TAlignNames, .unknown = "Alignement inconnu"};
inline constexpr TPropertyType kBevelCutType{
    .value = TValueType::Choice, .names = TBevelCutNames, .unknown = "Biseau inconnu"};
inline constexpr TPropertyType kAlignmentType{
    .value = TValueType::Choice, .names = TAlignmentNames, .unknown = "Alignement inconnu"};
inline constexpr TPropertyType kButtonKindType{
    .value = TValueType::Choice, .names = TBitBtnKindNames, .unknown = "Genre inconnu"};
inline constexpr TPropertyType kFindOptionsType{
    .value = TValueType::Options, .names = TFindOptionNames, .unknown = "Option inconnue"};
inline constexpr TPropertyType kColorType{
    .value = TValueType::Choice, .names = kColorIdentifiers, .unknown = "Couleur inconnue"};
// A glyph strip holds one to four pictures (normal, disabled, pressed, down).
inline constexpr TPropertyType kNumGlyphsType{
    .value = TValueType::Integer, .min = 1, .max = 4, .outOfBounds = "Nombre d'images incorrect"};

// Values taken and ignored: the only ones the program has.
inline constexpr std::string_view kBorderStyles[] = {"bsDialog", "bsSizeable"};
inline constexpr TPropertyType kBorderStyleType{
    .value = TValueType::Choice, .names = kBorderStyles, .unknown = "Bordure inconnue"};
inline constexpr std::string_view kButtonStyles[] = {"bsNew"};
inline constexpr TPropertyType kButtonStyleType{
    .value = TValueType::Choice, .names = kButtonStyles, .unknown = "Style inconnu"};
inline constexpr std::string_view kFileDialogOptions[] = {"ofHideReadOnly"};
inline constexpr TPropertyType kFileDialogOptionsType{
    .value = TValueType::Options, .names = kFileDialogOptions, .unknown = "Option inconnue"};
inline constexpr TPropertyType kNoFontStyleType{.value = TValueType::Options, .unknown = "Style vide attendu"};
// The memo always has its own font, its vertical scroll bar and no alignment.
inline constexpr std::string_view kOwnFont[] = {"False"};
inline constexpr TPropertyType kOwnFontType{.value = TValueType::Choice, .names = kOwnFont};
inline constexpr std::string_view kVerticalScrollBar[] = {"ssVertical"};
inline constexpr TPropertyType kVerticalScrollBarType{.value = TValueType::Choice, .names = kVerticalScrollBar};
inline constexpr std::string_view kNotAligned[] = {"alNone"};
inline constexpr TPropertyType kNotAlignedType{.value = TValueType::Choice, .names = kNotAligned};

// Throws EError with the message for `value` when it is not of `type`: the
// messages the form compiler and the loader both give at the setting's line.
void CheckValue(std::string_view property, const TPropertyType& type, const TValue& value);

// The position of `name` among `names`, or -1.
constexpr int NameIndex(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

template <class>
inline constexpr bool kNoSuchArgument = false;

// A value CheckValue passed against Type, as the argument A that applies it.
template <const TPropertyType& Type, class A>
A ValueAs(const TValue& value) {
  if constexpr (std::is_same_v<A, TValue>) {
    return value;
  } else if constexpr (std::is_same_v<A, int>) {
    return value.AsInt();
  } else if constexpr (std::is_same_v<A, bool>) {
    return value.AsBool();
  } else if constexpr (std::is_same_v<A, std::string>) {
    return value.text;
  } else if constexpr (std::is_enum_v<A>) {
    static_assert(EnumNames(A{}).data() == Type.names.data(), "the property does not take this enumeration");
    return static_cast<A>(NameIndex(Type.names, value.text));
  } else if constexpr (std::is_same_v<A, TFindOptions>) {
    static_assert(EnumNames(TFindOption{}).data() == Type.names.data(), "the property does not take find options");
    TFindOptions options;
    for (const std::string& item : value.items) options.Include(static_cast<TFindOption>(NameIndex(Type.names, item)));
    return options;
  } else {
    static_assert(kNoSuchArgument<A>, "no value of a description is taken as this type");
  }
}

// --- the classes ------------------------------------------------------------
// Each class's entries, as LIST(P, I, E):
//   P(NAME, TYPE, APPLY): a property, its value of TYPE applied by APPLY, a
//     member function of the class that takes it, or a data member it is
//     stored in;
//   I(NAME, TYPE): a property taken, checked and ignored;
//   E(NAME, SHAPE, MEMBER): an event, its handler of THandlerShape SHAPE
//     stored in MEMBER, or passed to it.
// A class lists only its own entries; the others are its font's and its base
// class's.

// The forms of handler an event takes: the sender alone, or the sender and what
// the handler answers.
enum class THandlerShape { Notify, CloseQuery, Close };

#define SCRIVORA_TCONTROL(P, I, E)       \
  P("Left", kInteger, SetLeft)           \
  P("Top", kInteger, SetTop)             \
  P("Width", kInteger, SetWidth)         \
  P("Height", kInteger, SetHeight)       \
  P("Enabled", kBoolean, SetEnabled)     \
  P("Visible", kBoolean, SetVisible)     \
  P("Hint", kText, SetHint)              \
  P("AccessibleName", kText, SetAccessibleName) \
  P("TabStop", kBoolean, SetTabStop)     \
  /* The creation order gives the tab order. */ \
  I("TabOrder", kInteger)

#define SCRIVORA_TFONT(P, I, E)                        \
  P("Font.Name", kText, SetName)                       \
  P("Font.Height", kInteger, SetHeight)                \
  P("Font.Color", kColorType, SetColorIdentifier)      \
  I("Font.Style", kNoFontStyleType)

// The window itself: the root object of a description.
#define SCRIVORA_TFORM(P, I, E)                                    \
  P("Caption", kText, SetCaption)                                  \
  P("ClientWidth", kInteger, SetDesignedClientWidth)               \
  P("ClientHeight", kInteger, SetDesignedClientHeight)             \
  P("Position", kPositionType, position_)                          \
  /* Read before the window is made. */                            \
  I("BorderStyle", kBorderStyleType)                               \
  P("ShowHint", kBoolean, showHint_)                               \
  P("Menu", kComponentName, menuName_)                             \
  P("Icon", kText, SetIcon)                                        \
  /* The outer size is the frame's: the client size is what counts. Designed \
     at 96 dpi: Qt scales for other screens itself. */             \
  I("Width", kInteger)                                             \
  I("Height", kInteger)                                            \
  I("PixelsPerInch", kInteger)                                     \
  I("TextHeight", kInteger)                                        \
  E("OnCreate", Notify, onCreate_)                                 \
  E("OnResize", Notify, onResize_)                                 \
  E("OnCloseQuery", CloseQuery, onCloseQuery_)                     \
  E("OnClose", Close, onClose_)

#define SCRIVORA_TPANEL(P, I, E)                     \
  P("Caption", kText, SetCaption)                    \
  P("Align", kAlignType, SetAlign)                   \
  P("BevelOuter", kBevelCutType, SetBevelOuter)      \
  P("BevelInner", kBevelCutType, SetBevelInner)      \
  P("BevelWidth", kInteger, SetBevelWidth)           \
  P("BorderWidth", kInteger, SetBorderWidth)         \
  P("Alignment", kAlignmentType, SetAlignment)

#define SCRIVORA_TBITBTN(P, I, E)                    \
  P("Caption", kText, SetCaption)                    \
  P("Glyph", kText, glyph_)                          \
  P("NumGlyphs", kNumGlyphsType, numGlyphs_)         \
  P("ModalResult", kInteger, modalResult_)           \
  I("Style", kButtonStyleType)                       \
  P("Kind", kButtonKindType, SetKind)                \
  E("OnClick", Notify, onClick_)

#define SCRIVORA_TGROUPBOX(P, I, E) P("Caption", kText, SetCaption)

#define SCRIVORA_TCHECKBOX(P, I, E) \
  P("Caption", kText, SetCaption)   \
  P("Checked", kBoolean, SetChecked)

#define SCRIVORA_TMEMO(P, I, E)                          \
  P("HideSelection", kBoolean, SetHideSelection)         \
  P("WantTabs", kBoolean, SetWantTabs)                   \
  P("WordWrap", kBoolean, SetWordWrap)                   \
  P("WantReturns", kBoolean, SetWantReturns)             \
  P("Text", kText, SetDescribedText)                     \
  P("Lines", kTextOrLines, SetDescribedLines)            \
  I("ParentFont", kOwnFontType)                          \
  I("ScrollBars", kVerticalScrollBarType)                \
  I("Align", kNotAlignedType)                            \
  E("OnChange", Notify, onChange_)

#define SCRIVORA_TMENUITEM(P, I, E)   \
  P("Caption", kText, SetCaption)     \
  P("Enabled", kBoolean, SetEnabled)  \
  P("ShortCut", kText, SetShortCut)   \
  E("OnClick", Notify, ConnectClick)

// No read-only box is ever shown: ofHideReadOnly changes nothing.
#define SCRIVORA_TFILEDIALOG(P, I, E)   \
  P("Title", kText, Title)              \
  P("DefaultExt", kText, DefaultExt)    \
  P("FileName", kText, FileName)        \
  P("InitialDir", kText, InitialDir)    \
  P("Filter", kText, Filter)            \
  I("Options", kFileDialogOptionsType)

#define SCRIVORA_TFINDDIALOG(P, I, E)                  \
  P("FindText", kText, SetDescribedFindText)           \
  P("Options", kFindOptionsType, SetOptions)           \
  E("OnFind", Notify, onFind_)

#define SCRIVORA_TREPLACEDIALOG(P, I, E)               \
  P("ReplaceText", kText, SetDescribedReplaceText)     \
  E("OnReplace", Notify, onReplace_)

#define SCRIVORA_TFONTDIALOG(P, I, E)        \
  P("MinFontSize", kInteger, minSize_)       \
  P("MaxFontSize", kInteger, maxSize_)

// The classes a description may name below its root, each with the header that
// declares it: X(class, header); the class is also its C++ name in platform::.
#define SCRIVORA_FORM_CLASSES(X)                        \
  X(TPanel, "platform/widgets/Controls.h")              \
  X(TBitBtn, "platform/widgets/Controls.h")             \
  X(TGroupBox, "platform/widgets/Controls.h")           \
  X(TCheckBox, "platform/widgets/Controls.h")           \
  X(TMemo, "platform/widgets/Memo.h")                   \
  X(TMainMenu, "platform/widgets/Menus.h")              \
  X(TMenuItem, "platform/widgets/Menus.h")              \
  X(TOpenDialog, "platform/dialogs/Dialogs.h")          \
  X(TSaveDialog, "platform/dialogs/Dialogs.h")          \
  X(TFindDialog, "platform/dialogs/FindDialog.h")       \
  X(TReplaceDialog, "platform/dialogs/FindDialog.h")    \
  X(TPrintDialog, "platform/dialogs/PrintDialogs.h")    \
  X(TPrinterSetupDialog, "platform/dialogs/PrintDialogs.h") \
  X(TFontDialog, "platform/dialogs/FontDialog.h")

struct TPropertyEntry {
  std::string_view name;
  const TPropertyType* type = nullptr;
};

struct TEventEntry {
  std::string_view name;
  THandlerShape shape = THandlerShape::Notify;
};

// One class of the vocabulary: its own entries, then its font's, then its base
// class's.
struct TClassVocabulary {
  std::string_view name;
  const TClassVocabulary* base = nullptr;
  const TClassVocabulary* font = nullptr;
  std::span<const TPropertyEntry> properties = {};
  std::span<const TEventEntry> events = {};
};

// The entries of an array that ends with an empty one (so that a list may be empty).
template <class T, std::size_t N>
constexpr std::span<const T> Listed(const T (&entries)[N]) {
  return {entries, N - 1};
}

#define SCRIVORA_VOCABULARY_PROPERTY(name, type, ...) TPropertyEntry{name, &type},
#define SCRIVORA_VOCABULARY_EVENT(name, shape, member) TEventEntry{name, THandlerShape::shape},
#define SCRIVORA_VOCABULARY_NONE(...)
// kCLASSVocabulary: the class CLASS with the entries of LIST (kCLASSProperties
// and kCLASSEvents), its font's, FONT, and its base class's, BASE.
#define SCRIVORA_CLASS_VOCABULARY(CLASS, LIST, BASE, FONT)                                   \
  inline constexpr TPropertyEntry k##CLASS##Properties[] = {                                 \
      LIST(SCRIVORA_VOCABULARY_PROPERTY, SCRIVORA_VOCABULARY_PROPERTY, SCRIVORA_VOCABULARY_NONE) \
          TPropertyEntry{}};                                                                 \
  inline constexpr TEventEntry k##CLASS##Events[] = {                                        \
      LIST(SCRIVORA_VOCABULARY_NONE, SCRIVORA_VOCABULARY_NONE, SCRIVORA_VOCABULARY_EVENT) TEventEntry{}}; \
  inline constexpr TClassVocabulary k##CLASS##Vocabulary{#CLASS, BASE, FONT, Listed(k##CLASS##Properties), \
                                                         Listed(k##CLASS##Events)};

inline constexpr TClassVocabulary kTComponentVocabulary{"TComponent"};
SCRIVORA_CLASS_VOCABULARY(TControl, SCRIVORA_TCONTROL, &kTComponentVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TFont, SCRIVORA_TFONT, nullptr, nullptr)
SCRIVORA_CLASS_VOCABULARY(TForm, SCRIVORA_TFORM, &kTControlVocabulary, &kTFontVocabulary)
SCRIVORA_CLASS_VOCABULARY(TPanel, SCRIVORA_TPANEL, &kTControlVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TBitBtn, SCRIVORA_TBITBTN, &kTControlVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TGroupBox, SCRIVORA_TGROUPBOX, &kTControlVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TCheckBox, SCRIVORA_TCHECKBOX, &kTControlVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TMemo, SCRIVORA_TMEMO, &kTControlVocabulary, &kTFontVocabulary)
inline constexpr TClassVocabulary kTMainMenuVocabulary{"TMainMenu", &kTComponentVocabulary};
SCRIVORA_CLASS_VOCABULARY(TMenuItem, SCRIVORA_TMENUITEM, &kTComponentVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TFileDialog, SCRIVORA_TFILEDIALOG, &kTComponentVocabulary, nullptr)
inline constexpr TClassVocabulary kTOpenDialogVocabulary{"TOpenDialog", &kTFileDialogVocabulary};
inline constexpr TClassVocabulary kTSaveDialogVocabulary{"TSaveDialog", &kTFileDialogVocabulary};
SCRIVORA_CLASS_VOCABULARY(TFindDialog, SCRIVORA_TFINDDIALOG, &kTComponentVocabulary, nullptr)
SCRIVORA_CLASS_VOCABULARY(TReplaceDialog, SCRIVORA_TREPLACEDIALOG, &kTFindDialogVocabulary, nullptr)
inline constexpr TClassVocabulary kTPrintDialogVocabulary{"TPrintDialog", &kTComponentVocabulary};
inline constexpr TClassVocabulary kTPrinterSetupDialogVocabulary{"TPrinterSetupDialog", &kTComponentVocabulary};
SCRIVORA_CLASS_VOCABULARY(TFontDialog, SCRIVORA_TFONTDIALOG, &kTComponentVocabulary, &kTFontVocabulary)

// A class a description may name below its root.
struct TFormClass {
  std::string_view name;
  std::string_view header;
  const TClassVocabulary* vocabulary;
};

#define SCRIVORA_FORM_CLASS_ENTRY(name, header) TFormClass{#name, header, &k##name##Vocabulary},
inline constexpr TFormClass kFormClasses[] = {SCRIVORA_FORM_CLASSES(SCRIVORA_FORM_CLASS_ENTRY)};
#undef SCRIVORA_FORM_CLASS_ENTRY

// The class named `name` below a description's root, or nullptr.
const TFormClass* FindFormClass(std::string_view name);
// The property `name` of `vocabulary`, its font's or a base class's, or nullptr.
const TPropertyEntry* FindProperty(const TClassVocabulary& vocabulary, std::string_view name);
// The event `name` of `vocabulary` or a base class's, or nullptr.
const TEventEntry* FindEvent(const TClassVocabulary& vocabulary, std::string_view name);

// True for a setting that binds an event: On... with a handler's name as value.
inline bool IsEventSetting(const TFormSetting& setting) {
  const std::string_view name = setting.name;
  return setting.value.kind == TValue::Kind::Identifier && name.size() > 2 && name.substr(0, 2) == "On";
}

}  // namespace platform
