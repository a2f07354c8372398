#pragma once
// The transcript tab's list: a hint row, then one painted row per segment with the speaker's name
// in the speaker's colour, the start time (a chip that plays from there while the recording can
// be played), a star for a recording mark, and the words. Rows of the highlighted and the playing
// segment are boxed in the accent colour; with pastel rows every row is tinted by its speaker.
//
// Clicking the name asks to rename the speaker, clicking the time chip to play from there; a long
// press, a right click, the menu key or Enter on a row asks to correct the segment; Space plays
// from the segment, F2 renames its speaker. Tab after a row reaches its time chip.

#include <QAbstractListModel>
#include <QAccessible>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>

#include "ui/interactive_list_view.h"

struct TranscriptRow {
  QString speaker;  // the label
  QString name;     // the label's display name
  QColor color;
  QString clock;  // "m:ss"
  double start = 0;
  bool marked = false;
  QString text;
};

class MeetingTranscriptModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    SpeakerRole = Qt::UserRole + 1,
    NameRole,
    ColorRole,
    ClockRole,
    StartRole,
    MarkedRole,
    HighlightRole,
    HintRole
  };
  using QAbstractListModel::QAbstractListModel;

  // The segments' rows; row 0 of the model is the hint.
  void setRows(QList<TranscriptRow> rows, QString hint, bool hasAudio, bool pastel);
  // The highlighted (focus) and playing segments; only their rows change.
  void setHighlights(std::optional<int> focus, std::optional<int> playing);

  bool hasAudio() const { return _hasAudio; }
  bool pastel() const { return _pastel; }
  const QList<TranscriptRow>& rows() const { return _rows; }
  bool highlighted(int segment) const { return segment == _focus || segment == _playing; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()) + 1; }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void touch(std::optional<int> segment);
  QList<TranscriptRow> _rows;
  QString _hint;
  bool _hasAudio = false;
  bool _pastel = true;
  std::optional<int> _focus, _playing;
};

class TranscriptView : public ui::InteractiveListView {
  Q_OBJECT
 public:
  // The room between the list's sides and its rows' text.
  static constexpr int kSidePadding = 20;

  explicit TranscriptView(QWidget* parent = nullptr);
  ~TranscriptView() override;
  MeetingTranscriptModel* transcriptModel() const { return _model; }
  // Puts segment `index` at the top of the list.
  void scrollToSegment(int index);

  // Where the name and the time chip of a segment's row are drawn (view coordinates).
  QRect nameRect(int segment) const;
  QRect clockRect(int segment) const;
  // What assistive technology reads of list row `row` (the hint is row 0), with the time chip inside.
  QAccessibleInterface* rowAccessible(int row) const;

 signals:
  void renameRequested(const QString& label);
  void seekRequested(double seconds);
  void fixRequested(int segment);

 protected:
  // The segments' rows answer; the hint above them does not.
  bool rowTakesPress(const QModelIndex& index) const override { return index.row() > 0; }
  void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers) override;
  bool holdRow(const QModelIndex& index) override;
  void enterRow(const QModelIndex& index) override;
  void spaceRow(const QModelIndex& index) override;
  bool rowKeyPress(const QModelIndex& index, const QKeyEvent* event) override;
  QList<RowControl> rowControls(const QModelIndex& index) const override;
  void pressRowControl(const QModelIndex& index, int control) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Scrolls list row `row` to the top once the batched layout has placed it.
  void _scrollRowToTop(int row);
  // Lets go of the rows' descriptions (the rows are replaced).
  void _dropRowAccess();

  MeetingTranscriptModel* _model;
  // The row at the top when the rows are replaced, put back after (the keyboard's row is kept by
  // the base view: a segment keeps its place).
  int _keptTop = -1;
  mutable QHash<int, QAccessible::Id> _rowAccess;
};
