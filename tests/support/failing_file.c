/* A file system of one file whose chosen sectors cannot be read (or written): the bytes of an image,
 * served as MOUNTPOINT/disk, every request that touches a chosen 512-byte sector answered EIO. A loop device
 * over that file is a disk with bad sectors for the tests.
 *
 *   failing-file [--lie-after-write-error] MOUNTPOINT IMAGE READ_SECTORS [WRITE_SECTORS]
 *
 * With --lie-after-write-error, once a write has been answered EIO, every later write that touches no
 * failing sector is answered as done while its bytes are dropped: a device that takes the writes
 * after a failed write-back and never puts them on the medium. Only reading the image back tells
 * such a disk's truth.
 *
 * The sector lists are comma-separated numbers in decimal digits ("-" for none). The file is opened with direct I/O,
 * so the kernel hands every request to us as it was made (no page of the file cache rounds a read
 * of one sector up to its page), and what the loop device asks is what fails. Runs in the
 * foreground, one request at a time, until it is unmounted (fusermount3 -u MOUNTPOINT). Each write
 * goes to IMAGE as it comes, so the image holds what reached the disk at every moment: nothing is
 * lost when the program ends late or is ended. --help prints the usage; a wrong command line is
 * refused with it (exit status 2) before anything is opened or mounted.
 */
#define FUSE_USE_VERSION 31
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { SECTOR = 512 };

/* failing_file_paths.cpp: the mount point and the image, each taken by the rule root's writers keep. */
int failing_file_mount_point(const char* path, char** real, char* why, size_t size);
int failing_file_open_image(const char* path, int* status, char* why, size_t size);

static int image = -1;
static uint64_t length;
static uint64_t* bad_reads;
static size_t bad_read_count;
static uint64_t* bad_writes;
static size_t bad_write_count;
static int lie_after_write_error;
static int write_failed;

/* One sector number at *p in decimal digits alone (as every test driver but wipe-driver and
 * da-driver reads its numbers: 0x is no number here), ended by ',' or the end of the text: no sign,
 * blank or letter, nothing that does not fit 64 bits, and a sector of the image (one past its end
 * could never fail: the list was written by mistake). */
static int parse_sector(const char** p, uint64_t sectors, uint64_t* sector) {
    const char* digits = *p;
    if (!isdigit((unsigned char)*digits)) return -1;
    char* end;
    errno = 0;
    *sector = strtoull(digits, &end, 10);
    if (errno != 0 || (*end != ',' && *end != 0) || *sector >= sectors) return -1;
    *p = *end == ',' ? end + 1 : end;
    return **p == 0 && *end == ',' ? -1 : 0;
}

static int parse_sectors(const char* text, uint64_t sectors, uint64_t** out, size_t* count) {
    *out = NULL;
    *count = 0;
    if (strcmp(text, "-") == 0) return 0;
    size_t capacity = 1;
    for (const char* p = text; *p; ++p)
        if (*p == ',') ++capacity;
    *out = calloc(capacity, sizeof **out);
    if (!*out) return -1;
    const char* p = text;
    do {
        if (parse_sector(&p, sectors, &(*out)[(*count)++]) != 0) return -1;
    } while (*p);
    return 0;
}

static int touches(const uint64_t* sectors, size_t count, uint64_t offset, uint64_t size) {
    for (size_t i = 0; i < count; ++i) {
        const uint64_t start = sectors[i] * SECTOR;
        if (size > 0 && start < offset + size && offset < start + SECTOR) return 1;
    }
    return 0;
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (strcmp(path, "/disk") != 0) return -ENOENT;
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = (off_t)length;
    return 0;
}

static int fs_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset, (void)fi, (void)flags;
    if (strcmp(path, "/") != 0) return -ENOENT;
    fill(buffer, ".", NULL, 0, 0);
    fill(buffer, "..", NULL, 0, 0);
    fill(buffer, "disk", NULL, 0, 0);
    return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
    if (strcmp(path, "/disk") != 0) return -ENOENT;
    fi->direct_io = 1;
    return 0;
}

/* The whole request to or from the image, or the error of the part that failed. */
static int transfer(char* buffer, size_t size, off_t offset, int write) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write ? pwrite(image, buffer + done, size - done, offset + (off_t)done)
                                : pread(image, buffer + done, size - done, offset + (off_t)done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -errno;
        if (n == 0) return -EIO;
        done += (size_t)n;
    }
    return (int)size;
}

static int fs_read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    (void)path, (void)fi;
    if ((uint64_t)offset >= length) return 0;
    if ((uint64_t)offset + size > length) size = (size_t)(length - (uint64_t)offset);
    if (touches(bad_reads, bad_read_count, (uint64_t)offset, size)) return -EIO;
    return transfer(buffer, size, offset, 0);
}

static int fs_write(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    (void)path, (void)fi;
    if ((uint64_t)offset >= length) return -ENOSPC;
    if ((uint64_t)offset + size > length) size = (size_t)(length - (uint64_t)offset);
    if (touches(bad_writes, bad_write_count, (uint64_t)offset, size)) {
        write_failed = 1;
        return -EIO;
    }
    if (write_failed && lie_after_write_error) return (int)size;
    return transfer((char*)buffer, size, offset, 1);
}

static int fs_fsync(const char* path, int datasync, struct fuse_file_info* fi) {
    (void)path, (void)fi;
    return (datasync ? fdatasync(image) : fsync(image)) == 0 ? 0 : -errno;
}

static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    (void)path, (void)fi;
    return (uint64_t)size == length ? 0 : -EPERM;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .truncate = fs_truncate,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .fsync = fs_fsync,
    .readdir = fs_readdir,
};

static const char usage_text[] = "usage: failing-file [--lie-after-write-error] MOUNTPOINT IMAGE READ_SECTORS [WRITE_SECTORS]\n";

/* Refuses the command line: the reason (a format naming the word), then the usage, on the error
 * stream. */
static void refuse(const char* why, const char* word) {
    fputs("failing-file: ", stderr);
    fprintf(stderr, why, word);
    fprintf(stderr, "\n%s", usage_text);
    exit(2);
}

/* The operands, read as the other test drivers read theirs, before anything is opened: --help (or
 * -h) prints the usage and ends well; an option is refused (no option is named '-' and a digit: a
 * sector list "-1" is an operand, refused as a list), and so is the flag given twice; "--" ends
 * the options; an empty operand and one too many or too few are refused. */
static int read_operands(int argc, char** argv, char* operands[4]) {
    int count = 0, ended = 0;
    for (int i = 1; i < argc; ++i) {
        char* word = argv[i];
        if (!ended && word[0] == '-' && word[1] && !isdigit((unsigned char)word[1])) {
            if (strcmp(word, "--") == 0) {
                ended = 1;
                continue;
            }
            if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) {
                fputs(usage_text, stdout);
                exit(0);
            }
            if (strcmp(word, "--lie-after-write-error") == 0) {
                if (lie_after_write_error) refuse("%s is given twice", word);
                lie_after_write_error = 1;
                continue;
            }
            refuse("unknown option %s", word);
        }
        if (!*word) refuse("an operand is empty%s", "");
        if (count == 4) refuse("too many operands (from %s on)", word);
        operands[count++] = word;
    }
    if (count < 3) refuse("missing operands%s", "");
    return count;
}

int main(int argc, char** argv) {
    char* operands[4] = {NULL, NULL, NULL, "-"};
    read_operands(argc, argv, operands);
    /* FUSE would mount over whatever the name is; only a folder is a mount point, reached without a
     * link or folder of another user's (her link to one of root's folders would get the mount). */
    char why[4096];
    char* mount_point = NULL;
    int status = failing_file_mount_point(operands[0], &mount_point, why, sizeof why);
    if (status != 0) {
        fprintf(stderr, "%s: %s\n", argv[0], why);
        return status;
    }
    /* The image is a regular file, opened as every file is written: the open never waits for a
     * FIFO's writer, and a device, a FIFO, a folder, a link or a file of another user's where
     * others make names is refused before anything is mounted. */
    image = failing_file_open_image(operands[1], &status, why, sizeof why);
    if (image < 0) {
        fprintf(stderr, "%s: %s\n", argv[0], why);
        free(mount_point);
        return status;
    }
    struct stat st;
    if (fstat(image, &st) != 0) {
        perror(operands[1]);
        free(mount_point);
        return 1;
    }
    length = (uint64_t)st.st_size;
    if (parse_sectors(operands[2], length / SECTOR, &bad_reads, &bad_read_count) != 0 ||
        parse_sectors(operands[3], length / SECTOR, &bad_writes, &bad_write_count) != 0) {
        /* A list that does not read is a wrong command line: said with the usage, as the others. */
        char words[160];
        snprintf(words, sizeof words, "bad sector list: comma-separated sector numbers of the image (it has %llu sectors), "
                                  "or - for none",
                 (unsigned long long)(length / SECTOR));
        refuse("%s", words);
    }
    /* The walked folder's own name starts with '/': FUSE never reads it as an option. */
    char* fuse_argv[] = {argv[0], "-f", "-s", "-o", "default_permissions", mount_point, NULL};
    const int served = fuse_main(6, fuse_argv, &operations, NULL);
    free(mount_point);
    return served;
}
