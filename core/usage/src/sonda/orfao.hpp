// Clean-up of a tool left running by an earlier run of the application.
#pragma once

#include <filesystem>
#include <string_view>

namespace zn::sonda {

// Reads "{rotulo}.pid" in `pasta`; when it names a process that lost its
// parent (parent id 1) and runs a program with the same name as `programa`,
// kills its group and then the process. The pid file is deleted once it held
// a number. Every failure just ends the clean-up.
void matar_orfao(const std::filesystem::path& pasta, std::string_view rotulo, std::string_view programa);

}  // namespace zn::sonda
