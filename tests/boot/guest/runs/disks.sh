# The disk run: what the disk engine sees through the device tree the init made.
echo "@@ list"
da-driver list
