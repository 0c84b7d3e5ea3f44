// The image an item description refers to (PrintShape::imageUri):
//   "data:" media-type ";" encoding "," data   an embedded image; only the
//       encoding "base64" is decoded, the format is the media type's text
//       after its first "/" ("image/png" gives png);
//   "file:" URL                                a linked image file;
//   anything else, or empty                    no image.
// The prefixes are case-sensitive.
#pragma once

#include <QImage>
#include <QString>

struct ReferencedImage {
    QImage image;    // null when there is no image or it did not load
    QString failure; // the text to show the user when a referenced image did not load; empty otherwise
};

// Loads the image of `uri`.
// - "data:": the media type is the text up to the first ";" (all of it when
//   there is none); what follows that ";" (again all of it when there is
//   none) splits the same way at its first "," into encoding and data. An
//   encoding other than "base64", or data that decodes to no bytes, is no
//   image and no failure; bytes that do not load fail with
//   "Could not load embedded image.".
// - "file:": the URL's local path (QUrl::toLocalFile, so "file:///a/b.png"
//   is "/a/b.png" and %-escapes are decoded). Only a regular file is read;
//   the format is guessed from the file's suffix and content. A file that is
//   missing, not a regular file or not an image fails with
//   "Could not load linked image: " followed by the path.
ReferencedImage loadReferencedImage(const QString& uri);

// The path a "file:" reference names, by the rule above; empty for other text.
QString linkedImagePath(const QString& uri);
