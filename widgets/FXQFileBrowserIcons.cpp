// The 26 icons every file browser shares: made when the first browser is made, handed back to the
// application when the last one goes.
#include "widgets/FXQFileBrowser.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "widgets_file_icons.h"

namespace {

struct Picture {
    const unsigned char* png;
    unsigned size;
};

#define PICTURE(name)                                                                                        \
    Picture {                                                                                                \
        name##_png, unsigned(name##_png_size)                                                                \
    }

// The picture of each shared icon, by index; the open pictures follow their closed ones.
Picture pictureOf(FXint index) {
    // Paired numbers such as 14 and 15 share one picture where no separate open picture exists,
    // while a folder has two, 6 closed and 7 open.
    switch (index) {
    case 0: return PICTURE(file_computer);
    case 1: return PICTURE(file_globe);
    case 2: return PICTURE(file_network);
    case 3: return PICTURE(file_host);
    case 5: return PICTURE(file_program);
    case 6: return PICTURE(file_folder);
    case 7: return PICTURE(file_folder_open);
    case 8: return PICTURE(file_share);
    case 14:
    case 15: return PICTURE(file_floppy);
    case 18:
    case 19: return PICTURE(file_netdrive);
    case 20:
    case 21: return PICTURE(file_cdrom);
    case 16:
    case 17:
    case 22:
    case 23:
    case 24:
    case 25: return PICTURE(file_drive);
    default: return PICTURE(file_document); // 4 and 9 - 13
    }
}

#undef PICTURE

// Three 16 x 16 pictures stacked; black is transparent.
constexpr FXuint SHARED_ICON_OPTIONS = 0x210;
constexpr FXColor SHARED_ICON_CLEAR = 0xFF000000;

FXIcon* sharedIcons[FILEBROWSER_ICONS] = {};
// Counts the browsers holding a share of the icons, so those without an application are left out.
FXint liveBrowsers = 0;
// The application that created the icons, kept because the last browser to let go may belong to
// another one.
FXApp* iconOwner = nullptr;

} // namespace

void FXQFileBrowser::makeSharedIcons() {
    // Without an application no share is taken, and the flag stays false so that the release does
    // nothing.
    if (!app) return;
    ownsIconShare = true;
    // Only the step from 0 to 1 creates pictures: a second browser sees 1, leaves 2 behind and
    // returns.
    if (liveBrowsers++ > 0) return;
    iconOwner = app;
    for (FXint i = 0; i < FILEBROWSER_ICONS; ++i) {
        const Picture picture = pictureOf(i);
        sharedIcons[i] = app->createIcon(picture.png, picture.size, SHARED_ICON_OPTIONS, SHARED_ICON_CLEAR);
    }
}

void FXQFileBrowser::releaseSharedIcons() {
    if (!ownsIconShare) return;
    // Clearing the flag first keeps a repeated call from lowering the count twice for one browser.
    ownsIconShare = false;
    if (--liveBrowsers > 0) return;
    for (FXIcon*& icon : sharedIcons) {
        // The loop variable is a reference, so the null stored next empties the table slot itself
        // and peekSharedIcon never hands out a deleted icon.
        if (icon && iconOwner) iconOwner->deleteImage(icon);
        icon = nullptr;
    }
    iconOwner = nullptr;
}

FXIcon* FXQFileBrowser::peekSharedIcon(FXint index) {
    return index >= 0 && index < FILEBROWSER_ICONS ? sharedIcons[index] : nullptr;
}

FXIcon* FXQFileBrowser::getSharedIcon(FXint index) {
    FXIcon* icon = peekSharedIcon(index);
    // Creation is repeated on each request; callers that only need the pointer use peekSharedIcon.
    if (icon) icon->create();
    return icon;
}
