#!/usr/bin/env bash
# expect.sh <check> <refused exe> <accepted exe> <Yrrn.exe>
set -u
check=$1
status=0
if bash "$check" "$2" 2>/dev/null; then
  echo "FAILED: $2 asks for an execution level and was accepted"
  status=1
fi
for exe in "$3" "$4"; do
  bash "$check" "$exe" || {
    echo "FAILED: $exe was refused"
    status=1
  }
done
[ "$status" = 0 ] && echo "manifest check: refused $2, accepted $3 and $4"
exit "$status"
