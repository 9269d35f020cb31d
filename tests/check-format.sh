#!/usr/bin/env bash
# Every C++ file in the repository as the root .clang-format lays it out; lists those that are
# not and fails. Run clang-format -i on them to fix.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format: FAILED, not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  echo "clang-format: FAILED, no C++ files found (not a git checkout?)" >&2
  exit 1
fi
if out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "clang-format: ${#files[@]} files, all formatted"
  exit 0
fi
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
  <<<"$out" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  echo "clang-format: FAILED, ${#bad[@]} of ${#files[@]} files differ from .clang-format:"
  printf '  %s\n' "${bad[@]}"
else
  echo "clang-format: FAILED"
  echo "$out"
fi
exit 1
