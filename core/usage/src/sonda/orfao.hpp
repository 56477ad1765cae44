// Clean-up of a tool left running by an earlier run of the application.
#pragma once

#include <filesystem>
#include <string_view>

namespace zn::sonda {

// Reads "{rotulo}.pid" in `pasta`; when it names a process that runs a
// program with the same name as `programa` and whose parent is not a running
// meter (process 1, a subreaper, anything but a meter program or a copy of
// this one), kills its group and then the process. The pid file is deleted once it held
// a number. Every failure just ends the clean-up.
void matar_orfao(const std::filesystem::path& pasta, std::string_view rotulo, std::string_view programa);

}  // namespace zn::sonda
