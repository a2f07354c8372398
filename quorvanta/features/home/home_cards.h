#pragma once
// The two cards that can head the home list: the sign-in card and the tip card.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

#include "api/models/home_tip.h"

namespace ui {
class Card;
class IconButton;
}  // namespace ui

// FNV-1a (32 bits) of the text's UTF-8 bytes: the same value in every run and on every computer.
quint32 stableHash(const QString& text);
// The tip's colour, chosen by its id.
QColor tipColor(const QString& tipId);

// The tip card: icon, text (two lines at most), a chevron when it leads somewhere, and a close
// button. Swiping it sideways also closes it.
class TipCard : public QWidget {
  Q_OBJECT
  friend class HomeCardsTestPeer;

 public:
  static constexpr int kSwipeDistance = 80;  // pixels

  // `onOpen` is null when the tip has no route.
  TipCard(const qv::HomeTip& tip, std::function<void()> onOpen, std::function<void()> onNext,
          QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> _onNext;
  ui::Card* _card;
  ui::IconButton* _close;
  double _pressX = 0;
  bool _pressed = false;
};

// The card that asks an anonymous account with meetings to sign in.
class SignInCard : public QWidget {
  Q_OBJECT
  friend class HomeCardsTestPeer;

 public:
  SignInCard(std::function<void()> onOpen, std::function<void()> onDismiss, QWidget* parent = nullptr);

 private:
  ui::Card* _card;
  ui::IconButton* _close;
};
