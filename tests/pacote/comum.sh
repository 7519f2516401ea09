# What the package checks share: `confere NAME STATUS DETAIL` prints one
# check's outcome and counts the failures in `falhas`.
falhas=0
confere() { # NAME STATUS DETAIL
  if [ "$2" = 0 ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: $3"
    falhas=$((falhas + 1))
  fi
}
