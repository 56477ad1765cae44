// Runs the real zn-usage binary with its own environment, standard output
// and standard error caught in files of `pasta` (standard error on a
// pseudo-terminal when asked).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../core/usage/tests/apoio/ambiente.hpp"

namespace zn::teste {

struct Saida {
  int codigo = -1;
  std::string out, err;
};

inline Saida rodar_zn_usage(const std::filesystem::path& pasta, std::vector<std::string> env,
                            std::vector<std::string> args, bool terminal = false) {
  const auto out = pasta / "stdout";
  int mestre = -1, escravo = -1;
  if (terminal && ::openpty(&mestre, &escravo, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fe =
        terminal ? escravo : ::open((pasta / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fo, 1);
    ::dup2(fe, 2);
    args.insert(args.begin(), ZN_USAGE_BIN);
    std::vector<char*> argv, envp;
    for (auto& a : args)
      argv.push_back(a.data());
    for (auto& e : env)
      envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    ::execve(ZN_USAGE_BIN, argv.data(), envp.data());
    ::_exit(127);
  }
  std::string err;
  if (terminal) {
    ::close(escravo);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(mestre, buf, sizeof buf)) > 0)  // EIO once the child is gone
      err.append(buf, static_cast<std::size_t>(n));
    ::close(mestre);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!terminal) err = ler_arquivo(pasta / "stderr");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ler_arquivo(out), err};
}

}  // namespace zn::teste
