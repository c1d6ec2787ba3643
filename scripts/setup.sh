#!/bin/sh
# Installs the build tools that a fresh machine may lack (Debian packages). SCIP itself comes from
# the pinned PySCIPOpt wheel, which CMake installs into the project's .venv.
set -e

missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v make >/dev/null 2>&1 || missing="$missing make"
command -v python3 >/dev/null 2>&1 || missing="$missing python3"
python3 -c 'import venv, ensurepip' >/dev/null 2>&1 || missing="$missing python3-venv"
[ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
[ -f /usr/include/benchmark/benchmark.h ] || missing="$missing libbenchmark-dev"
[ -x /usr/bin/time ] || missing="$missing time"

if [ -n "$missing" ]; then
   echo "installing:$missing"
   if [ "$(id -u)" != 0 ]; then
      echo "run as root, or install these Debian packages yourself:$missing" >&2
      exit 1
   fi
   apt-get update -qq
   DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
