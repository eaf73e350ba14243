#pragma once

namespace shipping {

// Registers, each once, the suite's extension classes that this program carries, so that any
// code asking the class registry by name finds them, and installs the part-list text hook.
void RegisterExtensionClasses();
// Takes the hook out and frees what the classes keep for the process, at the program's end.
void ReleaseExtensionClasses();

} // namespace shipping
