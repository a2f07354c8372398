#pragma once
// Tabs: a bar of equal-width tabs with an underline for the current one, over a stack of pages.
//
// Usage:
//   auto* tabs = new ui::Tabs;
//   tabs->addTab(minutesPage, l10n->minutesTab());
//   tabs->addTab(transcriptPage, l10n->transcriptTab());
//   connect(tabs, &ui::Tabs::currentChanged, this, [this](int i) { _tab = i; refresh(); });
//   tabs->setCurrentIndex(1);                  // no-op when already current
//   tabs->setTabText(0, newTitle);             // rebuild-safe: pages are kept

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace ui {

class Tabs : public QWidget {
  Q_OBJECT
 public:
  explicit Tabs(QWidget* parent = nullptr);
  int addTab(QWidget* page, const QString& title);
  void setTabText(int index, const QString& title);
  int count() const;
  int currentIndex() const;
  void setCurrentIndex(int index);
  QWidget* page(int index) const;
  QTabBar* bar() const { return _bar; }

 signals:
  void currentChanged(int index);

 private:
  QTabBar* _bar;
  QStackedWidget* _pages;
};

}  // namespace ui
