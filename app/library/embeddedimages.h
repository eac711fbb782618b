// The two pictures compiled into the application.
#pragma once

#include <QByteArray>
#include <QUrl>

// PNG, 100 x 100 RGBA: stands in for any picture that is missing or broken.
const QByteArray &brokenglass();
// PNG, 256 x 256 RGB: the product logo.
const QByteArray &vorlaneIcon();

// The one shared image source over the broken-glass picture: every file of an
// unknown class gets this same source, so it is decoded and cached once.
QUrl EmptyMemoryImage();
// The logo as an image source.
QUrl vorlaneIconSource();
