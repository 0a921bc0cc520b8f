/* The floor a fleet's `set` is measured against: for each file named, the
   same 2 bytes written at the dry weight's place (the samples' position 627)
   and brought to disk with one fdatasync, then the file closed. */

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    static const unsigned char bytes[2] = {0xD2, 0x04};
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDWR | O_CLOEXEC);
        if (fd < 0 || pwrite(fd, bytes, sizeof bytes, 626) != (ssize_t)sizeof bytes || fdatasync(fd) != 0) {
            perror(argv[i]);
            status = 1;
        }
        if (fd >= 0)
            close(fd);
    }
    return status;
}
