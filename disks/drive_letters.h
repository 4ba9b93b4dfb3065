// Drive letters: every partition gets a letter in each of eight letter sets, which imitate how
// different operating systems name partitions (which set a query uses is an engine option).
//
//   set 0  DOS-visible partitions of the BIOS disks in table order
//   set 5  visible FAT12/16 partitions of the BIOS disks not below a hidden or LBA extended entry
//   sets 1, 2, 3, 4, 6, 7  letter passes: primaries, then one partition per extended table, then
//          the remaining primaries, over the BIOS disks and then the others (drive_letters.cpp)
//
// 127 (NO_LETTER) means none; letters run from 'C' to 'Z'.
#pragma once

#include <cstdint>
#include <vector>

class da_computer;
class stddisk;

void assignDriveLetters(da_computer* computer);
// The disk's computer; a disk without one is lettered alone.
void assignDriveLettersOf(stddisk* disk);

// The disks that have BIOS numbers, in the order letters are given to them.
std::vector<stddisk*> biosDiskList(da_computer* computer);

// Letter mask (bit n set: 'C' + n is free). Moves a taken letter from old_letter to new_letter:
// fails when both are equal or the new one is not a free letter 'C'-'Z'; a 0 on either side skips
// that half.
bool moveLetter(uint32_t& mask, uint8_t old_letter, uint8_t new_letter);
