# What a user runs. Every target first makes sure the machine has what the build needs.
# JOBS (default: all cores) sets the parallelism of the builds and the test runs.
JOBS ?= $(shell nproc)
export JOBS

.PHONY: all bootstrap build test fuzz demo bench dist install uninstall install-user uninstall-user clean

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

# The demo builds what it needs itself, quietly (a failing step shows its output). ARGS passes
# options to scripts/demo (see scripts/demo --help).
ARGS ?=
demo: bootstrap
	@scripts/demo $(ARGS)

bench: build
	scripts/bench

# Release packages into dist/ (see "Release builds and packages" in the README).
dist: bootstrap
	scripts/dist

# From the release build: PREFIX/lib/vst, PREFIX/lib/lv2, ..., PREFIX/bin, or the per-user places.
PREFIX ?= /usr/local
install: bootstrap
	scripts/install --prefix "$(PREFIX)"

uninstall:
	packaging/linux/install.sh --uninstall --prefix "$(PREFIX)"

install-user: bootstrap
	scripts/install

uninstall-user:
	packaging/linux/install.sh --uninstall

clean:
	rm -rf build/linux build/linux-asan build/windows build/fuzz build/linux-tsan build/linux-release build/windows-release dist
