// A probe: one provider tool kept running in a pseudo-terminal, asked for
// "/usage" on demand; the rendered screen comes back as plain text.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "zn/plataforma.hpp"
#include "zn/usage/tipos.hpp"

namespace zn {

// The screen text, or naoInstalado, pastaNaoConfiavel or tempoEsgotado.
using LeituraSonda = std::variant<std::string, EstadoLeitura>;

class Sonda {
 public:
  // Never fails and does not start the tool; cleans up a tool left running
  // by an earlier run ("{rotulo}.pid" in `pasta`).
  static std::shared_ptr<Sonda> nova_com_rotulo(Provedor provedor, plataforma::Comando comando,
                                                std::filesystem::path pasta, std::string rotulo);
  ~Sonda();
  Sonda(const Sonda&) = delete;
  Sonda& operator=(const Sonda&) = delete;

  // One reading at a time; returns within about `limite` plus 300 ms.
  LeituraSonda ler(std::chrono::milliseconds limite);

  // The program to start from the next start of the tool on; a tool already
  // running is kept. Any thread; does not wait for a reading.
  void definir_programa(plataforma::Comando comando);

  // Stops the tool; every later reading returns tempoEsgotado at once. Once
  // it returns, no tool of this probe runs or starts. Any thread, any number
  // of times.
  void encerrar();

  struct Impl;

 private:
  explicit Sonda(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zn
