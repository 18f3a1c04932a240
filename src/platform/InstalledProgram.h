#pragma once

#include <QString>

namespace InstalledProgram {

// The folder an installation put the program into, where no library may be kept; empty when unknown.
QString folder();

} // namespace InstalledProgram
