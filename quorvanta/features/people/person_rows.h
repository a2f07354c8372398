#pragma once
// The painted rows of the people list, the person picker and a person's page: one list model of
// row descriptions, one delegate that paints them (avatar or icon, title, subtitle, trailing text,
// chevron; section headings, notes and error lines) and a list view that reports taps, Enter,
// Space and a long press (a held press, a right click or the menu key) by the row's action
// number. A drag that ends on a row (a pull to refresh included) taps nothing.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "ui/icons.h"
#include "ui/interactive_list_view.h"

struct PersonRow {
  enum class Kind { Item, Header, Section, Note, Error };
  enum class Lead { None, Initial, Icon };
  Kind kind = Kind::Item;
  Lead lead = Lead::None;
  QString initial;                 // Lead::Initial
  ui::Icon icon = ui::Icon::None;  // Lead::Icon
  bool iconAdd = false;            // a small "+" beside the icon (a new person)
  bool iconTinted = true;          // the icon sits on a lightly tinted circle in the accent colour
  bool tinted = false;             // the whole row lightly tinted (a suggestion)
  QString title;
  bool titleMuted = false;
  QString subtitle;
  bool subtitleItalic = false;
  bool subtitleMuted = false;
  int subtitleLines = 1;
  QString detail;  // Header: a third line
  QString trailing;
  bool chevron = false;
  int action = -1;  // what a tap does (the owner's number); -1: not tappable
};

class PersonRowsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void setRows(QList<PersonRow> rows);
  const QList<PersonRow>& rows() const { return _rows; }
  const PersonRow& row(int i) const { return _rows[i]; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QList<PersonRow> _rows;
};

class PersonRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit PersonRowDelegate(PersonRowsModel* model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  PersonRowsModel* _model;
};

class PersonRowsView : public ui::InteractiveListView {
  Q_OBJECT
 public:
  explicit PersonRowsView(QWidget* parent = nullptr);
  PersonRowsModel* rowsModel() const { return _model; }
  void setRows(QList<PersonRow> rows);
  // The view asks for the height of all its rows (up to its maximum height) instead of scrolling.
  void setFitToRows(bool fit);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void chosen(int action);
  void held(int action);

 protected:
  void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers) override;
  bool holdRow(const QModelIndex& index) override;
  void enterRow(const QModelIndex& index) override;
  // The keyboard stays on its row (the same title and action) across a reload.
  QString rowIdentity(const QModelIndex& index) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int rowsHeight() const;
  PersonRowsModel* _model;
  bool _fit = false;
};
