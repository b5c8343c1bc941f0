// The resources library has no code of its own: qt_add_resources compiles the pictures in
// (see CMakeLists.txt), and a static library still needs one source file.
