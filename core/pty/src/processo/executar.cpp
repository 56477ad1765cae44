/*
 * Runs a program found through the child PATH with the application's environment, and collects
 * everything it writes to standard output through a pipe. It then reaps the program and returns
 * that text with its exit code.
 */
#include "zn/pty/executar.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "filho.hpp"
#include "zn/descritor.hpp"
#include "zn/plataforma.hpp"

namespace zn {

Resultado<SaidaDeComando> executar(std::string_view programa, const std::vector<std::string>& args) {
  const auto caminho = plataforma::resolver_executavel(programa, plataforma::path_para_filho());
  if (!caminho) return pty::erro_do_sistema("iniciar processo", ENOENT);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return pty::erro_do_sistema("iniciar processo", errno);
  Descritor leitura(fds[0]);
  Descritor escrita(fds[1]);

  auto filho =
      pty::Filho::com_saida({caminho->string(), args, pty::ambiente_da_aplicacao(), {}}, escrita.get());
  if (!filho) return filho.erro();
  // The parent's write end must be closed, or read would never return 0, even after the child
  // exits.
  escrita.fechar();

  SaidaDeComando r{{}, 0};
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(leitura.get(), buf, sizeof buf);
    if (n > 0) {
      r.saida.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  r.codigo = (*filho)->esperar();
  return r;
}

}  // namespace zn
