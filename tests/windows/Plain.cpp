// Carries no version resource, for the reader's tests.
int main() {
  return 0;
}
