#pragma once
// The name a picture window gives its picture (ImageName): the file name of
// a path, or the last part of an internet address without its query. It
// names the snapshot files, so it is never a path: "", "." and ".." give
// "Picture".

#include <QString>

QString ImageNameOf(const QString& pathOrAddress);
