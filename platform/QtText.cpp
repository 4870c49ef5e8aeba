/*
 * Converts by explicit length, so NUL characters inside the text survive.
 */
#include "platform/QtText.h"

QString ToQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}
