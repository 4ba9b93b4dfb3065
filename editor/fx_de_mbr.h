// The partition-table view: the parameter block that the system's own boot code keeps at bytes
// 426 to 445 (with its checksum computed and shown beside the stored one), the four entries with
// type, boot flag, both CHS addresses, first sector and size, and the boot signature. Buttons go
// to the sectors the fields name.
#pragma once

#include "editor/fx_form_view.h"

class fx_de_mbr : public fx_form_view {
public:
    // Commands sent to the switcher: go to entry i's first sector (83 + i), to the sector that
    // the parameter block's dword names (87).
    enum : FXuint { ID_GOTO_ENTRY = 83, ID_GOTO_PARAMETER = 87 };

    fx_de_mbr(FXComposite* parent, de_control_host& host);
    // The type of entry 1 (offset 450) takes the focus and the cursor.
    void focusInitialField() override;

    // The value byte 437 must hold for bytes 426..439 to add up to 0 modulo 256.
    static uint64_t parameterChecksum(const uint8_t* sector, uint32_t size);

    de_form* checksumField = nullptr;
};

class de_switcher;
// The switcher's maker of the view.
de_control* de_make_mbr_view(de_switcher& switcher);
