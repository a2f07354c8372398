#pragma once
// The transcript of a team meeting as a list: each segment's speaker name over its text, the
// segment of a focused task boxed in the accent colour.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <optional>

#include "api/models/meeting.h"

class TranscriptModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { SpeakerRole = Qt::UserRole + 1, HighlightRole };
  using QAbstractListModel::QAbstractListModel;
  // The meeting's segments, each under its speaker's name, and the segment to box.
  void setSegments(const qv::Meeting& meeting, std::optional<qsizetype> highlight);
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_speakers.size()); }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QStringList _speakers;
  QStringList _texts;
  std::optional<qsizetype> _highlight;
};

class TranscriptDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A transcript list ready to show: the model, the delegate, a frameless view.
QListView* newTranscriptView(TranscriptModel* model, QWidget* parent = nullptr);
