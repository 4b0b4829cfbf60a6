#pragma once

// What a caller knows of a picture file's type before it is read.
enum class PictureFileType {
    // Nothing: the name is looked up first, and anything but a regular file is
    // refused without being opened (a picture's name comes from a label file).
    Unchecked,
    // A folder listing has just said it is a regular file, which is what the
    // look-up would say: it is opened at once. The opened file is checked as
    // always, so a file swapped since cannot make the read block.
    Listed,
};
