// The calls the shell makes on the core's meter, behind an interface so
// that the shell's state can be driven by a stand-in in tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zn/usage/historico.hpp"
#include "zn/usage/relatorio.hpp"
#include "zn/usage/tipos.hpp"

namespace zn {
class Medidor;
}

namespace zn::shell {

// Every call may block and may run on any thread, concurrently with the
// others; none throws.
class Nucleo {
 public:
  virtual ~Nucleo() = default;
  virtual std::vector<Leitura> atualizar() = 0;
  virtual std::vector<Leitura> ultimas() = 0;
  virtual Icone icone() = 0;
  virtual std::vector<Aviso> avisos_novos() = 0;
  virtual void definir_prefs(Prefs prefs) = 0;
  virtual std::optional<std::string> erro_banco() const = 0;
  virtual void encerrar() = 0;
  // The stored usage series of one provider since `desde`; none unless the
  // core keeps a history.
  virtual std::vector<SerieUso> historico(std::int64_t /*desde*/, Provedor /*provedor*/) { return {}; }
  // One provider's tokens and cost per local day over the last `dias`
  // days; none unless the core keeps token rows.
  virtual std::vector<LinhaRelatorio> tokens_por_dia(Provedor /*provedor*/, unsigned /*dias*/) { return {}; }
};

// Builds the core from the database path, the probe folder and the
// preferences to start with.
using FabricaNucleo = std::function<std::shared_ptr<Nucleo>(const std::string& db,
                                                            const std::string& pasta_sonda, Prefs prefs)>;

// The core's own meter, built with Medidor::novo.
FabricaNucleo fabricaDoMedidor();

}  // namespace zn::shell
