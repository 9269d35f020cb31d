// Carries the version resource and nothing else, for the reader's tests.
int main() {
  return 0;
}
