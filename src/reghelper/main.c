/* The registry helper: runs inside a Wine prefix and carries out the registry calls of the tool
 * with the ANSI registry API, one request line in, one answer line out.
 *
 * Every field is a decimal number or a hex-encoded byte string ("-" for the empty string), so
 * code page 932 names and binary data pass unchanged. Requests:
 *   O root path access                 RegOpenKeyExA           -> rc handle
 *   C root path options access         RegCreateKeyExA         -> rc handle disposition
 *   Q key name size                    RegQueryValueExA        -> rc type size data
 *                                      (size 0: no buffer, only type and size)
 *   S key name type data               RegSetValueExA          -> rc
 *   E key index size                   RegEnumKeyA             -> rc name
 *   V key index                        RegEnumValueA           -> rc name type data
 *   D key subkey                       RegDeleteKeyA           -> rc
 *   R key name                         RegDeleteValueA         -> rc
 *   X key                              RegCloseKey             -> rc
 *   P                                  ready check             -> 0
 * Keys are the numbers this helper hands out; the predefined roots keep their 32-bit values.
 * An unreadable request gets rc 87 (ERROR_INVALID_PARAMETER). End of input ends the helper. */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_HANDLES 256
#define MAX_LINE (3 * 1024 * 1024)
#define MAX_DATA (1024 * 1024)

static HKEY handles[MAX_HANDLES];

static int hexval(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes one hex field in place; the result is zero-terminated. -1 on a malformed field. */
static long unhex(char *field) {
  size_t n, i;
  if (strcmp(field, "-") == 0) {
    field[0] = 0;
    return 0;
  }
  n = strlen(field);
  if (n % 2) return -1;
  for (i = 0; i < n / 2; ++i) {
    int hi = hexval((unsigned char)field[2 * i]), lo = hexval((unsigned char)field[2 * i + 1]);
    if (hi < 0 || lo < 0) return -1;
    field[i] = (char)(hi * 16 + lo);
  }
  field[n / 2] = 0;
  return (long)(n / 2);
}

static void puthex(const unsigned char *data, DWORD size) {
  static const char digits[] = "0123456789abcdef";
  DWORD i;
  if (size == 0) {
    fputs(" -", stdout);
    return;
  }
  fputc(' ', stdout);
  for (i = 0; i < size; ++i) {
    fputc(digits[data[i] >> 4], stdout);
    fputc(digits[data[i] & 15], stdout);
  }
}

static int key_of(const char *field, HKEY *key) {
  char *end;
  unsigned long v = strtoul(field, &end, 10);
  if (*end) return 0;
  if (v >= 0x80000000ul) {
    /* Predefined roots are sign-extended 32-bit values. */
    *key = (HKEY)(ULONG_PTR)(LONG)v;
    return 1;
  }
  if (v == 0 || v >= MAX_HANDLES || !handles[v]) return 0;
  *key = handles[v];
  return 1;
}

static unsigned long new_handle(HKEY key) {
  unsigned long i;
  for (i = 1; i < MAX_HANDLES; ++i)
    if (!handles[i]) {
      handles[i] = key;
      return i;
    }
  RegCloseKey(key);
  return 0;
}

static int split(char *line, char **fields, int max) {
  int n = 0;
  char *p = line;
  while (*p && n < max) {
    while (*p == ' ') ++p;
    if (!*p) break;
    fields[n++] = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = 0;
  }
  return n;
}

static unsigned long num(const char *field, int *ok) {
  char *end;
  unsigned long v = strtoul(field, &end, 10);
  if (*end || !*field) *ok = 0;
  return v;
}

static void answer(char *line, unsigned char *data) {
  char *f[6];
  int n = split(line, f, 6), ok = 1;
  HKEY key = 0, opened = 0;
  LONG rc;
  if (n == 1 && strcmp(f[0], "P") == 0) {
    fputs("0", stdout);
  } else if (n == 4 && strcmp(f[0], "O") == 0 && key_of(f[1], &key) && unhex(f[2]) >= 0) {
    DWORD access = num(f[3], &ok);
    if (!ok) goto bad;
    rc = RegOpenKeyExA(key, f[2], 0, access, &opened);
    printf("%ld %lu", rc, rc == ERROR_SUCCESS ? new_handle(opened) : 0ul);
  } else if (n == 5 && strcmp(f[0], "C") == 0 && key_of(f[1], &key) && unhex(f[2]) >= 0) {
    DWORD options = num(f[3], &ok), access = num(f[4], &ok), disposition = 0;
    if (!ok) goto bad;
    rc = RegCreateKeyExA(key, f[2], 0, (char *)"", options, access, NULL, &opened, &disposition);
    printf("%ld %lu %lu", rc, rc == ERROR_SUCCESS ? new_handle(opened) : 0ul,
           (unsigned long)disposition);
  } else if (n == 4 && strcmp(f[0], "Q") == 0 && key_of(f[1], &key) && unhex(f[2]) >= 0) {
    DWORD size = num(f[3], &ok), type = 0;
    int buffered = size != 0;
    if (!ok || size > MAX_DATA) goto bad;
    rc = RegQueryValueExA(key, f[2], NULL, &type, buffered ? data : NULL, &size);
    printf("%ld %lu %lu", rc, (unsigned long)type, (unsigned long)size);
    puthex(data, rc == ERROR_SUCCESS && buffered ? size : 0);
  } else if (n == 5 && strcmp(f[0], "S") == 0 && key_of(f[1], &key) && unhex(f[2]) >= 0) {
    DWORD type = num(f[3], &ok);
    long size = unhex(f[4]);
    if (!ok || size < 0) goto bad;
    if (size > MAX_DATA) goto bad;
    /* The API counts a zero right after a text as part of it; a non-zero byte there keeps the
     * value exactly as long as the bytes given. */
    memcpy(data, f[4], (size_t)size);
    data[size] = 0xFF;
    rc = RegSetValueExA(key, f[2], 0, type, size ? data : NULL, (DWORD)size);
    printf("%ld", rc);
  } else if (n == 4 && strcmp(f[0], "E") == 0 && key_of(f[1], &key)) {
    DWORD index = num(f[2], &ok), size = num(f[3], &ok);
    if (!ok || size == 0 || size > MAX_DATA) goto bad;
    data[0] = 0;
    rc = RegEnumKeyA(key, index, (char *)data, size);
    printf("%ld", rc);
    puthex(data, rc == ERROR_SUCCESS ? (DWORD)strlen((char *)data) : 0);
  } else if (n == 3 && strcmp(f[0], "V") == 0 && key_of(f[1], &key)) {
    static char name[16384];
    DWORD index = num(f[2], &ok), nameSize = sizeof name, size = MAX_DATA, type = 0;
    if (!ok) goto bad;
    rc = RegEnumValueA(key, index, name, &nameSize, NULL, &type, data, &size);
    printf("%ld", rc);
    puthex((const unsigned char *)name, rc == ERROR_SUCCESS ? nameSize : 0);
    printf(" %lu", (unsigned long)type);
    puthex(data, rc == ERROR_SUCCESS ? size : 0);
  } else if (n == 3 && strcmp(f[0], "D") == 0 && key_of(f[1], &key) && unhex(f[2]) >= 0) {
    rc = RegDeleteKeyA(key, f[2]);
    printf("%ld", rc);
  } else if (n == 3 && strcmp(f[0], "R") == 0 && key_of(f[1], &key) && unhex(f[2]) >= 0) {
    rc = RegDeleteValueA(key, f[2]);
    printf("%ld", rc);
  } else if (n == 2 && strcmp(f[0], "X") == 0 && key_of(f[1], &key)) {
    unsigned long id = strtoul(f[1], NULL, 10);
    rc = RegCloseKey(key);
    if (id < MAX_HANDLES) handles[id] = 0;
    printf("%ld", rc);
  } else {
  bad:
    printf("%ld", (long)ERROR_INVALID_PARAMETER);
  }
  fputc('\n', stdout);
  fflush(stdout);
}

int main(void) {
  char *line = malloc(MAX_LINE);
  unsigned char *data = malloc(MAX_DATA + 1);
  if (!line || !data) return 1;
  /* Binary mode: the answers end in LF alone, and no byte of the input is translated. */
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  while (fgets(line, MAX_LINE, stdin)) {
    size_t n = strlen(line);
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    answer(line, data);
  }
  free(line);
  free(data);
  return 0;
}
