#!/bin/sh
# Prints the system's release as ID-VERSION_ID from /etc/os-release ("debian-12",
# "debian-13"), or "unknown" without one: what the set-up, the tests and CI choose by.
if [ -r /etc/os-release ]; then
  (. /etc/os-release && echo "${ID:-}-${VERSION_ID:-}")
else
  echo unknown
fi
