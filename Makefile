# What a user runs. Every target first makes sure the machine has what the build needs.
# JOBS (default: all cores) sets the parallelism of the builds and the test runs.
JOBS ?= $(shell nproc)
export JOBS

.PHONY: all bootstrap build test fuzz demo bench clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset linux >/dev/null
	cmake --build --preset linux -j$(JOBS)

test: bootstrap
	scripts/run-tests

# Every libFuzzer target for FUZZ_SECONDS (default 5 minutes) each, after replaying its regressions.
FUZZ_SECONDS ?= 300
fuzz: bootstrap
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-tests fuzz

# The demo builds what it needs itself, quietly (a failing step shows its output).
demo: bootstrap
	@scripts/demo

bench: build
	scripts/bench

clean:
	rm -rf build/linux build/linux-asan build/windows build/fuzz build/linux-tsan
