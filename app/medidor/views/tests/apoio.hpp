// Fixture of the view tests: a QApplication on the offscreen platform and
// an Estado over a stand-in core whose readings the test chooses.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "../../../../core/usage/tests/apoio/ambiente.hpp"
#include "zn/shell/cores.hpp"
#include "zn/shell/estado.hpp"
#include "zn/shell/lingua.hpp"

namespace zn::views::teste {

using namespace zn::teste;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The application, created once per test program: offscreen, so no
// display is needed, with a private runtime folder.
inline QApplication& app() {
  // The lambda runs once per program. The environment variables must be set before the
  // QApplication exists, since the platform is chosen when it is built. Qt warns about a runtime
  // folder without 0700 permissions. The folder is static, so it lasts until the program exits.
  static QApplication* a = [] {
    static PastaTemporaria runtime;
    ::chmod(runtime.caminho().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.caminho().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char nome[] = "views_test";
    static char* argv[] = {nome, nullptr};
    auto* criado = new QApplication(argc, argv);
    // Fusion draws the same on every machine, so the tests' colours and sizes do not depend on the
    // desktop style.
    QApplication::setStyle(QStringLiteral("Fusion"));
    return criado;
  }();
  return *a;
}

// A light and a dark palette, as the desktop would set them.
inline QPalette paletaClara() {
  // A QPalette built from one colour derives all its roles from it as the button colour.
  return QPalette(QColor(0xee, 0xee, 0xee));
}
inline QPalette paletaEscura() {
  // The dark palette sets the text and base roles directly rather than leaving them derived.
  QPalette p(QColor(0x2b, 0x2b, 0x2b));
  p.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
  p.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
  p.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
  p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
  return p;
}

// A core whose refresh returns `proximas` and can be held until released.
class NucleoFalso : public shell::Nucleo {
 public:
  // Each call is counted before it waits. While segurar_ is true the wait releases the lock, so
  // segurar(false) from another thread wakes it.
  std::vector<Leitura> atualizar() override {
    std::unique_lock lk(mu_);
    ++atualizacoes_;
    cv_.wait(lk, [this] { return !segurar_; });
    return proximas_;
  }
  std::vector<Leitura> ultimas() override {
    std::lock_guard lk(mu_);
    return proximas_;
  }
  Icone icone() override {
    std::lock_guard lk(mu_);
    return icone_;
  }
  std::vector<Aviso> avisos_novos() override {
    std::lock_guard lk(mu_);
    // std::exchange empties the list, so each warning is delivered only once.
    return std::exchange(avisos_, {});
  }
  void definir_prefs(Prefs prefs) override {
    std::lock_guard lk(mu_);
    prefs_ = std::move(prefs);
  }
  std::optional<std::string> erro_banco() const override { return erro_; }
  void encerrar() override {}
  // The call count and start are recorded so tests can check when and from when the history was
  // read.
  std::vector<SerieUso> historico(std::int64_t desde, Provedor p) override {
    std::lock_guard lk(mu_);
    ++historicos_;
    desde_ = desde;
    std::vector<SerieUso> r;
    for (const SerieUso& s : series_)
      if (s.provedor == p) r.push_back(s);
    return r;
  }
  std::vector<LinhaRelatorio> tokens_por_dia(Provedor p, unsigned) override {
    std::lock_guard lk(mu_);
    // antigravity gets no token rows, like the popup.
    return p == Provedor::antigravity ? std::vector<LinhaRelatorio>{} : dias_;
  }
  void guardarTokens(std::vector<LinhaRelatorio> dias) {
    std::lock_guard lk(mu_);
    dias_ = std::move(dias);
  }
  void guardarHistorico(std::vector<SerieUso> s) {
    std::lock_guard lk(mu_);
    series_ = std::move(s);
  }
  // How often the history was read, and the start of the last read.
  int historicos() const {
    std::lock_guard lk(mu_);
    return historicos_;
  }
  std::int64_t desde() const {
    std::lock_guard lk(mu_);
    return desde_;
  }

  // These responses replace what the next refresh, ultimas() and icone() return.
  void responder(std::vector<Leitura> l, Icone i = {}, std::vector<Aviso> a = {}) {
    std::lock_guard lk(mu_);
    proximas_ = std::move(l);
    icone_ = std::move(i);
    avisos_ = std::move(a);
  }
  void segurar(bool s) {
    std::lock_guard lk(mu_);
    segurar_ = s;
    cv_.notify_all();
  }
  int atualizacoes() const {
    std::lock_guard lk(mu_);
    return atualizacoes_;
  }
  Prefs prefs() const {
    std::lock_guard lk(mu_);
    return prefs_;
  }

  // erro_ is public and read without the lock.
  std::optional<std::string> erro_;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool segurar_ = false;
  int atualizacoes_ = 0;
  std::vector<Leitura> proximas_;
  Icone icone_;
  std::vector<Aviso> avisos_;
  Prefs prefs_;
  std::vector<SerieUso> series_;
  std::vector<LinhaRelatorio> dias_;
  int historicos_ = 0;
  std::int64_t desde_ = 0;
};

// Runs the event loop until `pronto` holds, for at most five seconds.
template <class F>
bool esperar(F pronto) {
  // Each pass handles events for up to 10 ms and sleeps 1 ms. The function returns false after
  // five seconds.
  const auto limite = std::chrono::steady_clock::now() + 5s;
  while (!pronto()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A fixed clock for opcoes().agora, so ages and dates do not depend on when the test runs.
inline constexpr std::int64_t kAgora = 1'800'000'000;

struct Lancado {
  std::string programa;
  std::vector<std::string> args;
};

class ViewsTest : public ::testing::Test {
 protected:
  // The QApplication must exist before any widget. The destructor puts back the light palette, so
  // a dark palette does not leak into later tests.
  ViewsTest() { app(); }
  ~ViewsTest() override { QApplication::setPalette(paletaClara()); }

  PastaTemporaria pasta;
  // Shared because opcoes().novo hands out this same instance, so the test keeps control of the
  // core the Estado uses.
  std::shared_ptr<NucleoFalso> nucleo = std::make_shared<NucleoFalso>();
  std::vector<std::vector<Aviso>> enviados;
  std::vector<Lancado> lancados;

  shell::Estado::Opcoes opcoes() {
    shell::Estado::Opcoes o;
    o.dados = pasta / "dados";
    o.config = pasta / "config";
    o.novo = [this](const std::string&, const std::string&, Prefs) -> std::shared_ptr<shell::Nucleo> {
      return nucleo;
    };
    o.agora = [] { return kAgora; };
    o.enviar = [this](std::vector<Aviso> a) { enviados.push_back(std::move(a)); };
    o.lancar = [this](const std::string& programa, const std::vector<std::string>& args) {
      lancados.push_back({programa, args});
      return true;
    };
    return o;
  }

  // An Estado whose first refresh has come back with `leituras`, in `lingua`.
  std::unique_ptr<shell::Estado> criar(std::vector<Leitura> leituras,
                                       shell::Lingua lingua = shell::Lingua::pt, Icone icone = {}) {
    // The response is set before the Estado exists, so its first refresh returns these readings.
    // The wait ends once that refresh is over. The language is set afterwards.
    nucleo->responder(std::move(leituras), std::move(icone));
    auto e = std::make_unique<shell::Estado>(opcoes());
    EXPECT_TRUE(esperar([&] { return !e->lendo(); }));
    shell::Textos::definir(lingua);
    return e;
  }
};

// The text of the child label called `nome` under `w`, or "(none)".
inline std::string texto(const QObject* w, const char* nome) {
  // Returns "(none)" when no label has that name.
  const auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
  return l ? l->text().toStdString() : std::string("(none)");
}

inline QColor corDoTexto(const QObject* w, const char* nome) {
  const auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
  // Returns an invalid QColor when no label has that name.
  return l ? l->palette().color(QPalette::WindowText) : QColor();
}

inline QColor qcor(const shell::Rgb& c) {
  // fromRgbF takes components from 0 to 1.
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

// Two colours equal to within rounding to 8 bits.
inline bool parecidas(const QColor& a, const QColor& b, int tolerancia = 2) {
  // Alpha is ignored. Example: 100 and 102 match, 100 and 103 do not.
  return std::abs(a.red() - b.red()) <= tolerancia && std::abs(a.green() - b.green()) <= tolerancia &&
         std::abs(a.blue() - b.blue()) <= tolerancia;
}

}  // namespace zn::views::teste
