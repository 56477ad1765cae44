// The popup opened from the tray icon: a database banner, the tabs (all
// providers, then each visible provider), the selected tab's content and a
// footer with the data's age, refresh and a menu. It keeps no state of its
// own: everything is drawn from Estado, and every control calls one of
// Estado's operations.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "zn/shell/aba.hpp"
#include "zn/usage/tipos.hpp"

class QLabel;
class QMenu;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace zn::shell {
class Estado;
}

namespace zn::views {

// Adds the footer's menu items to `menu`: settings (running
// `preferencias`), open the main application, a divider, quit. Their texts
// are chosen each time the menu is shown.
void preencherMenu(QMenu& menu, shell::Estado& estado, std::function<void()> preferencias);

class Popup : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLargura = 320;
  static constexpr int kAlturaConteudo = 300;

  explicit Popup(shell::Estado& estado, QWidget* parent = nullptr);

  // All providers, then the visible providers in the fixed order.
  std::vector<shell::Aba> abas() const;

  // Shows the popup next to `icone` (the tray icon's rectangle; the cursor
  // is used when it is empty), inside the screen. A popup closed by the
  // click that asks for it again stays closed, so a click on the icon
  // toggles it.
  void alternar(const QRect& icone);
  // Shows it at `ponto` (its top-left corner).
  void abrirEm(const QPoint& ponto);

  // The footer's menu, for the tray's right-click menu too.
  QMenu* menu() const { return menu_; }

  // Without a tray the popup becomes an ordinary window titled with the
  // product's name (`janela` true); when a tray appears it goes back to
  // being the popup of the icon, hidden until the icon is clicked.
  void usarComoJanela(bool janela);
  bool comoJanela() const { return comoJanela_; }

  // Asked when the window is closed while there is no tray: true to quit,
  // false to keep the meter running (starting it again brings the window
  // back). The default asks the user in a dialog.
  std::function<bool()> perguntarSair;

 signals:
  void preferenciasPedidas();
  // The user chose to quit when closing the window.
  void sairPedido();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void reconstruirAbas();
  void reconstruirConteudo();
  void reconstruirRodape();
  void reconstruirBanner();
  void redesenhar();
  // The chart of the provider's last days with a switch per window.
  void historicoView(QVBoxLayout* col, Provedor p);

  shell::Estado& estado_;
  QLabel* banner_ = nullptr;
  QTabBar* abasBarra_ = nullptr;
  QWidget* conteudo_ = nullptr;
  QLabel* idade_ = nullptr;
  QToolButton* atualizar_ = nullptr;
  QWidget* giro_ = nullptr;
  QToolButton* botaoMenu_ = nullptr;
  QMenu* menu_ = nullptr;
  QElapsedTimer fechadoHa_;
  bool comoJanela_ = false;
};

}  // namespace zn::views
