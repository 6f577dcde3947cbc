// A program that leaks one block on purpose and ends well: run under the leak checker, it ends
// well only when the suppressions file it is given names LeakOnPurpose and was read.
char* volatile leakedBlock = nullptr;

[[gnu::noinline]] void LeakOnPurpose() {
  leakedBlock = new char[16];
  leakedBlock = nullptr;
}

int main() {
  LeakOnPurpose();
  return 0;
}
