// Tabs. Usage: see tabs.h.

#include "ui/tabs.h"

#include "ui/keyboard.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace ui {

Tabs::Tabs(QWidget* parent) : QWidget(parent), m_bar(new QTabBar), m_pages(new QStackedWidget) {
  m_bar->setExpanding(true);
  m_bar->setDrawBase(false);
  m_bar->setDocumentMode(true);
  m_bar->setElideMode(Qt::ElideRight);
  m_bar->setUsesScrollButtons(false);
  m_bar->setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_bar);
  layout->addWidget(m_pages, 1);
  connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
    m_pages->setCurrentIndex(index);
    emit currentChanged(index);
  });
}

int Tabs::addTab(QWidget* page, const QString& title) {
  m_pages->addWidget(page);
  return m_bar->addTab(literalText(title));
}

void Tabs::setTabText(int index, const QString& title) {
  if (m_bar->tabText(index) != literalText(title)) m_bar->setTabText(index, literalText(title));
}

int Tabs::count() const { return m_bar->count(); }
int Tabs::currentIndex() const { return m_bar->currentIndex(); }
void Tabs::setCurrentIndex(int index) { m_bar->setCurrentIndex(index); }
QWidget* Tabs::page(int index) const { return m_pages->widget(index); }

}  // namespace ui
