#include "json.hpp"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "zn/texto.hpp"

namespace zn::tokens {
namespace {

bool digito(char c) noexcept {
  return c >= '0' && c <= '9';
}

// An integer simdjson cannot hold: below the signed or above the unsigned
// 64-bit range. JSON allows no leading zeros, so length decides first.
bool fora_de_alcance(std::string_view digitos, bool negativo) noexcept {
  const std::string_view limite = negativo ? "9223372036854775808" : "18446744073709551615";
  if (digitos.size() != limite.size()) return digitos.size() > limite.size();
  return digitos > limite;
}

// simdjson refuses a whole document for one integer beyond 64 bits, where
// other JSON readers read that number as floating point. Writing ".0" after
// every such integer outside strings gives the value those readers see, so
// the line still counts and the integer rule gives 0 for that member. False
// when there is nothing to rewrite.
bool reescrever_inteiros_grandes(std::string_view linha, std::string& saida) {
  saida.clear();
  std::size_t copiado = 0;
  bool em_texto = false;
  std::size_t i = 0;
  while (i < linha.size()) {
    const char c = linha[i];
    if (em_texto) {
      if (c == '\\') {
        i += 2;
        continue;
      }
      em_texto = c != '"';
      ++i;
      continue;
    }
    if (c == '"') {
      em_texto = true;
      ++i;
      continue;
    }
    if (c != '-' && !digito(c)) {
      ++i;
      continue;
    }
    const bool negativo = c == '-';
    std::size_t j = negativo ? i + 1 : i;
    const std::size_t inicio = j;
    while (j < linha.size() && digito(linha[j]))
      ++j;
    const bool fracao = j < linha.size() && (linha[j] == '.' || linha[j] == 'e' || linha[j] == 'E');
    if (!fracao && fora_de_alcance(linha.substr(inicio, j - inicio), negativo)) {
      saida.append(linha.data() + copiado, j - copiado);
      saida += ".0";
      copiado = j;
    }
    while (j < linha.size() && (digito(linha[j]) || linha[j] == '.' || linha[j] == 'e' || linha[j] == 'E' ||
                                linha[j] == '+' || linha[j] == '-'))
      ++j;
    i = j;
  }
  if (copiado == 0) return false;
  saida.append(linha.data() + copiado, linha.size() - copiado);
  return true;
}

void escrever_texto(std::string_view t, std::string& saida) {
  saida += '"';
  for (const char c : t) {
    switch (c) {
      case '"':
        saida += "\\\"";
        break;
      case '\\':
        saida += "\\\\";
        break;
      case '\n':
        saida += "\\n";
        break;
      case '\r':
        saida += "\\r";
        break;
      case '\t':
        saida += "\\t";
        break;
      case '\b':
        saida += "\\b";
        break;
      case '\f':
        saida += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          saida += "\\u00";
          saida += kHex[(c >> 4) & 0xF];
          saida += kHex[c & 0xF];
        } else {
          saida += c;
        }
    }
  }
  saida += '"';
}

template <class N>
void escrever_numero(N n, std::string& saida) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  saida.append(buf, r.ptr);
}

void escrever(Json valor, std::string& saida) {
  using simdjson::dom::element_type;
  switch (valor.type()) {
    case element_type::OBJECT: {
      std::vector<std::pair<std::string_view, Json>> membros;
      const simdjson::dom::object objeto = valor.get_object().value_unsafe();
      for (const auto campo : objeto)
        membros.emplace_back(campo.key, campo.value);
      std::stable_sort(membros.begin(), membros.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      saida += '{';
      for (std::size_t k = 0; k < membros.size(); ++k) {
        if (k > 0) saida += ',';
        escrever_texto(membros[k].first, saida);
        saida += ':';
        escrever(membros[k].second, saida);
      }
      saida += '}';
      break;
    }
    case element_type::ARRAY: {
      saida += '[';
      bool primeiro = true;
      const simdjson::dom::array lista = valor.get_array().value_unsafe();
      for (const Json item : lista) {
        if (!primeiro) saida += ',';
        primeiro = false;
        escrever(item, saida);
      }
      saida += ']';
      break;
    }
    case element_type::STRING:
      escrever_texto(valor.get_string().value_unsafe(), saida);
      break;
    case element_type::INT64:
      escrever_numero(valor.get_int64().value_unsafe(), saida);
      break;
    case element_type::UINT64:
      escrever_numero(valor.get_uint64().value_unsafe(), saida);
      break;
    case element_type::DOUBLE: {
      const std::size_t antes = saida.size();
      escrever_numero(valor.get_double().value_unsafe(), saida);
      if (saida.find_first_of(".e", antes) == std::string::npos) saida += ".0";
      break;
    }
    case element_type::BOOL:
      saida += valor.get_bool().value_unsafe() ? "true" : "false";
      break;
    case element_type::NULL_VALUE:
      saida += "null";
      break;
  }
}

}  // namespace

Analisador::Analisador() : impl_(std::make_unique<Impl>()) {}
Analisador::~Analisador() = default;

std::optional<Json> Analisador::Impl::analisar(std::string_view linha) {
  Json raiz;
  auto erro = parser.parse(linha.data(), linha.size()).get(raiz);
  if (erro == simdjson::SUCCESS) return raiz;
  // Rare lines take a second look. Invalid UTF-8 is read with each bad
  // sequence replaced by U+FFFD: replacing only ever touches non-ASCII bytes,
  // so doing it line by line here equals doing it to the whole file, and
  // lines that are never parsed need not be decoded at all.
  std::string_view alvo = linha;
  if (!utf8_valido(linha)) {
    decodificada = utf8_lossy(linha);
    alvo = decodificada;
    erro = parser.parse(alvo.data(), alvo.size()).get(raiz);
  }
  if (erro == simdjson::NUMBER_ERROR && reescrever_inteiros_grandes(alvo, reescrita)) {
    erro = parser.parse(reescrita.data(), reescrita.size()).get(raiz);
  }
  if (erro != simdjson::SUCCESS) return std::nullopt;
  return raiz;
}

std::string json_compacto(Json valor) {
  std::string saida;
  escrever(valor, saida);
  return saida;
}

}  // namespace zn::tokens
