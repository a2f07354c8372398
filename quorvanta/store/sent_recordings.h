#pragma once
// The recordings the service has confirmed, remembered (preference `sent_recordings`) until their
// files are gone. A recording is marked sent as soon as the service has it, before its files are
// deleted: should the deletion fail (a read-only recordings folder, a file another program holds)
// or the program end first, its files are never listed as unsent again, nor sent a second time.
// Each listing of the drafts tries the deletion again. A mark holds the main file's path and size:
// another file under that name later is not taken for the sent one.

#include <QString>
#include <QStringList>

// Remembers that the service has the recording whose main file is `mainFile`; false when the
// preferences could not be saved.
bool markRecordingSent(const QString& mainFile);
// The main files of the recordings marked sent that are still on disk, as they were sent (absolute
// and clean paths).
QStringList sentRecordings();
// Whether the recording whose main file is `mainFile` is marked sent and still there as it was sent.
bool recordingSent(const QString& mainFile);
// Deletes the files of every recording marked sent that is still there, and forgets the marks of
// the recordings that are gone (or replaced by another file of that name). Answers the main files
// that stay.
QStringList removeSentRecordings();
// The recordings marked sent whose files stay and of which the user has not been told; each is
// answered once.
QStringList takeUntoldSentRecordings();
