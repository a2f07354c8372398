#pragma once
// The multipart/form-data body of an upload, streamed from disk.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>

// A multipart/form-data body produced on demand: the text fields and part heads are held in
// memory, the files are read from disk chunk by chunk as the network stack asks for them. Every
// chunk handed out is counted, and the running total is reported with the body's exact size.
class ProgressMultipartRequest final : public QIODevice {
 public:
  ProgressMultipartRequest();

  // Called with (bytes sent so far, total bytes) for every chunk handed out.
  std::function<void(qint64 sent, qint64 total)> onProgress;

  void addField(const QString& name, const QString& value);
  // Measures the file now (FileError when it cannot be opened); it is read only while the body
  // is sent.
  void addFile(const QString& name, const QString& path, const QByteArray& contentType);
  // Lays out the whole body; call once after the last part.
  void finish();

  QByteArray contentType() const { return "multipart/form-data; boundary=" + _boundary; }
  qint64 size() const override { return _total; }
  bool isSequential() const override { return false; }
  bool open(OpenMode mode) override;
  bool seek(qint64 pos) override;
  bool atEnd() const override { return pos() >= _total; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct Segment {
    QByteArray bytes;  // in-memory text, or
    QString path;      // a file read from disk
    qint64 length;
  };
  struct FilePart {
    QByteArray head;
    QString path;
    qint64 size;
  };

  static QByteArray quoted(const QString& text);
  qint64 readFile(const QString& path, qint64 at, char* data, qint64 want);

  QByteArray _boundary;
  QList<QByteArray> _fields;
  QList<FilePart> _files;
  QList<Segment> _segments;
  qint64 _total = 0;
  qint64 _sent = 0;
  QFile _file;
};
