# slotsolve: `make example` sets up, builds and solves an example; `make test` sets up, builds and tests.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
EXAMPLE ?= examples/assignment.lp
# SANITIZE=1: AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer, best in a build
# directory of its own (make test SANITIZE=1 BUILD_DIR=build-asan); SANITIZE=0 switches them off again
ifdef SANITIZE
SANITIZE_ARGS = -DSLOTSOLVE_SANITIZE=$(if $(filter 1,$(SANITIZE)),ON,OFF)
endif
# an undefined behaviour fails the test that meets it
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1

.PHONY: all setup build example test bench install clean

all: build

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(SANITIZE_ARGS) $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# trace files land in the working directory: solve in a scratch directory of the build
example: build
	mkdir -p $(BUILD_DIR)/example-run
	cd $(BUILD_DIR)/example-run && ../slotsolve -f $(CURDIR)/$(EXAMPLE)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	python3 bench/run_bench.py --build $(BUILD_DIR)

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
