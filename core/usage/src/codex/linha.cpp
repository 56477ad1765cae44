// One Codex log line to the rate limits it carries. A SAX handler picks out
// the few keys that matter without building the whole document (lines can
// hold long payloads), and it sees a repeated key, which a DOM would merge
// silently: a line that names a figure twice cannot be trusted.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <vector>

#include "zn/texto.hpp"
#include "zn/usage/codex.hpp"

namespace zn {
namespace {

using json = nlohmann::json;

// What a value in the line stands for. Each container on the stack has one
// of these as its role, and each key read inside it decides the next value's.
enum class Lugar : std::uint8_t {
  ignorado,
  raiz,
  payload,
  rate_limits,
  primary,
  secondary,
  plan_type,
  used_percent,
  window_minutes,
  resets_at,
};

struct Nivel {
  Lugar papel;
  Lugar proximo = Lugar::ignorado;
  std::uint16_t vistos = 0;  // one bit per read key already met in this object
};

struct JanelaParcial {
  std::optional<double> used_percent;
  std::optional<std::uint32_t> window_minutes;
  std::optional<std::int64_t> resets_at;
};

struct RateLimits {
  std::optional<Janela> primary;
  std::optional<Janela> secondary;
  std::optional<std::string> plan_type;
};

// The role of the value under `chave` inside a container of role `papel`.
Lugar lugar_da_chave(Lugar papel, std::string_view chave) {
  switch (papel) {
    case Lugar::raiz:
      if (chave == "payload") return Lugar::payload;
      break;
    case Lugar::payload:
      if (chave == "rate_limits") return Lugar::rate_limits;
      break;
    case Lugar::rate_limits:
      if (chave == "primary") return Lugar::primary;
      if (chave == "secondary") return Lugar::secondary;
      if (chave == "plan_type") return Lugar::plan_type;
      break;
    case Lugar::primary:
    case Lugar::secondary:
      if (chave == "used_percent") return Lugar::used_percent;
      if (chave == "window_minutes") return Lugar::window_minutes;
      if (chave == "resets_at") return Lugar::resets_at;
      break;
    default:
      break;
  }
  return Lugar::ignorado;
}

// Receives nlohmann::json's SAX events. Returning false stops the parse and
// makes the line unusable.
class Extrator {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // Meaningful only after a successful parse: present when the line carried
  // a rate-limits object.
  std::optional<RateLimits>& rate_limits() { return rate_limits_; }

  bool null() {
    switch (aqui()) {
      case Lugar::ignorado:
      case Lugar::rate_limits:
      case Lugar::primary:
      case Lugar::secondary:
      case Lugar::plan_type:
        return true;  // as if the key were missing
      default:
        return false;
    }
  }

  bool boolean(bool) { return tolerado(aqui()); }

  bool number_integer(number_integer_t v) {
    switch (aqui()) {
      case Lugar::used_percent:
        janela_.used_percent = static_cast<double>(v);
        return true;
      case Lugar::window_minutes:
        if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return false;
        janela_.window_minutes = static_cast<std::uint32_t>(v);
        return true;
      case Lugar::resets_at:
        janela_.resets_at = v;
        return true;
      default:
        return tolerado(aqui());
    }
  }

  bool number_unsigned(number_unsigned_t v) {
    switch (aqui()) {
      case Lugar::used_percent:
        janela_.used_percent = static_cast<double>(v);
        return true;
      case Lugar::window_minutes:
        if (v > std::numeric_limits<std::uint32_t>::max()) return false;
        janela_.window_minutes = static_cast<std::uint32_t>(v);
        return true;
      case Lugar::resets_at:
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        janela_.resets_at = static_cast<std::int64_t>(v);
        return true;
      default:
        return tolerado(aqui());
    }
  }

  // The parser keeps "300.0" a float, so the whole-number fields refuse it here.
  bool number_float(number_float_t v, const string_t&) {
    if (aqui() == Lugar::used_percent) {
      janela_.used_percent = v;
      return true;
    }
    return tolerado(aqui());
  }

  bool string(string_t& v) {
    if (aqui() == Lugar::plan_type) {
      rate_limits_->plan_type = std::move(v);
      return true;
    }
    return aqui() == Lugar::ignorado;
  }

  bool binary(binary_t&) { return aqui() == Lugar::ignorado; }

  bool start_object(std::size_t) {
    const Lugar lugar = aqui();
    switch (lugar) {
      case Lugar::raiz:
      case Lugar::payload:
        break;
      case Lugar::rate_limits:
        rate_limits_.emplace();
        break;
      case Lugar::primary:
      case Lugar::secondary:
        janela_ = {};
        break;
      case Lugar::ignorado:
      case Lugar::plan_type:
        pilha_.push_back({Lugar::ignorado});
        return true;
      default:
        return false;
    }
    pilha_.push_back({lugar});
    return true;
  }

  bool key(string_t& chave) {
    Nivel& nivel = pilha_.back();
    nivel.proximo = lugar_da_chave(nivel.papel, chave);
    if (nivel.proximo == Lugar::ignorado) return true;
    const auto bit = static_cast<std::uint16_t>(1u << static_cast<unsigned>(nivel.proximo));
    if (nivel.vistos & bit) return false;
    nivel.vistos |= bit;
    return true;
  }

  bool end_object() {
    const Nivel nivel = pilha_.back();
    pilha_.pop_back();
    switch (nivel.papel) {
      case Lugar::raiz:
        return nivel.vistos != 0;  // "payload" was met, and null already failed
      case Lugar::primary:
      case Lugar::secondary:
        return fechar_janela(nivel.papel);
      default:
        return true;
    }
  }

  bool start_array(std::size_t) {
    if (!tolerado(aqui())) return false;
    pilha_.push_back({Lugar::ignorado});
    return true;
  }

  bool end_array() {
    pilha_.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // The role of the value being read; the line itself is the root.
  Lugar aqui() const { return pilha_.empty() ? Lugar::raiz : pilha_.back().proximo; }

  // Any value is fine where nothing is read, and a plan that is not text is
  // just no plan.
  static bool tolerado(Lugar lugar) { return lugar == Lugar::ignorado || lugar == Lugar::plan_type; }

  // Every field is required once the window object is there. The window is
  // known by its position only, whatever its length says.
  bool fechar_janela(Lugar qual) {
    if (!janela_.used_percent || !janela_.window_minutes || !janela_.resets_at) return false;
    Janela j;
    if (qual == Lugar::primary) {
      j.id = "5h";
      j.rotulo = "Sessão (5 h)";
    } else {
      j.id = "semanal";
      j.rotulo = "7 dias";
    }
    j.usado_pct = *janela_.used_percent;
    j.reinicia_em = *janela_.resets_at;
    j.duracao_min = *janela_.window_minutes;
    j.origem = Origem::oficial;
    (qual == Lugar::primary ? rate_limits_->primary : rate_limits_->secondary) = std::move(j);
    return true;
  }

  std::vector<Nivel> pilha_;
  JanelaParcial janela_;
  std::optional<RateLimits> rate_limits_;
};

}  // namespace

std::optional<LeituraCodex> ler_linha_codex(std::string_view linha, std::int64_t agora) {
  Extrator extrator;
  bool ok = false;
  try {
    ok = json::sax_parse(linha.data(), linha.data() + linha.size(), &extrator);
  } catch (const std::exception&) {
    ok = false;  // nothing of a half-read line is used
  }
  auto& rl = extrator.rate_limits();
  if (!ok || !rl) return std::nullopt;

  LeituraCodex r{Leitura{Provedor::codex, {}, agora, EstadoLeitura::ok(), false}, std::nullopt};
  if (rl->primary) r.leitura.janelas.push_back(std::move(*rl->primary));
  if (rl->secondary) r.leitura.janelas.push_back(std::move(*rl->secondary));
  if (rl->plan_type) {
    const std::string_view plano = aparar(*rl->plan_type);
    if (!plano.empty()) r.plano = std::string(plano);
  }
  return r;
}

}  // namespace zn
