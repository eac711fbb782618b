// The picture the header shows for a file, written where another program
// can read it (the desktop's sound applet, through the media keys).
#pragma once

#include "indeximageprovider.h"

#include <QCoro/QCoroTask>
#include <QString>

// Writes the picture of the file at `path` (its tags' picture, else its
// video frame or its album folder's picture, as the index gives them) into
// `folder` as it is stored, and returns the file's path; "" when there is no
// picture or it cannot be written. The folder keeps one such file: the one
// written last, none after a file without a picture.
QCoro::Task<QString> writeCoverFile(IndexPictureSource source, QString path, QString folder);
