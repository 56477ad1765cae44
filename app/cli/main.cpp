// zn-usage: the meter's core without a desktop, for terminals and scripts.
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli.hpp"

int main(int argc, char** argv) {
  using zn::cli::Opcoes;
  // Drops argv[0], so the parser sees only the arguments.
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto lido = zn::cli::ler_opcoes(args);
  // A parse error prints one line and exits with status 2 before any command runs.
  if (const auto* erro = std::get_if<std::string>(&lido)) {
    std::fprintf(stderr, "zn-usage: %s (see zn-usage --help)\n", erro->c_str());
    return zn::cli::kSaidaUso;
  }
  const Opcoes& o = std::get<Opcoes>(lido);
  switch (o.comando) {
    case Opcoes::Comando::ajuda: {
      const std::string_view texto = zn::cli::ajuda(o.topico);
      std::fwrite(texto.data(), 1, texto.size(), stdout);
      return zn::cli::kSaidaOk;
    }
    case Opcoes::Comando::versao:
      // --version prints the version and the database path that --db or the default would select.
      std::printf("zn-usage %s\ndatabase: %s\n", ZN_VERSAO, zn::cli::banco_em_uso(o).c_str());
      return zn::cli::kSaidaOk;
    case Opcoes::Comando::status:
      return zn::cli::status(o);
    case Opcoes::Comando::ingest:
      return zn::cli::ingest(o);
    case Opcoes::Comando::report:
      return zn::cli::report(o);
  }
  // Reached only with a Comando value outside the enumerators.
  return zn::cli::kSaidaUso;
}
