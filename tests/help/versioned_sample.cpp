// A program that does nothing but carry the version block, for the reader's tests.
int main() {
  return 0;
}
