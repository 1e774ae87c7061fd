# Thin driver over CMake. Every target installs what is missing first.
.PHONY: all deps dll tools win win64 native ship dist test engine-test demo bench fuzz clean

JOBS ?= $(shell nproc)
WIN := build/win32
NATIVE := build/native
SHIP := build/ship
WIN64 := build/win64

all: win native

deps:
	@scripts/install-deps.sh

$(WIN)/CMakeCache.txt:
	cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null

$(NATIVE)/CMakeCache.txt:
	cmake -S . -B $(NATIVE) >/dev/null

# 64-bit Windows: only the 8.3 Native API layer, its host stand-in and their tests (wine64).
$(WIN64)/CMakeCache.txt:
	cmake -S . -B $(WIN64) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DBILANCO_NATIVE_API_ONLY=ON >/dev/null

$(SHIP)/CMakeCache.txt:
	cmake -S . -B $(SHIP) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-ship.cmake -DBILANCO_SHIP=ON \
	  -DBILANCO_WITH_TESTS=OFF >/dev/null

# What ships, built to run on Windows from XP SP3 on. The suite and the demo load this DLL; the
# tests that link the component's libraries directly use the build in $(WIN).
ship: deps $(SHIP)/CMakeCache.txt
	cmake --build $(SHIP) --target Bilanco scalectl xp_probe_vista -j $(JOBS)

# build/dist/bilanco-VERSION.zip: the stripped files, the docs and the samples.
dist: ship
	scripts/make-dist.sh

dll: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) --target Bilanco -j $(JOBS)

# What a user runs by hand: the component, scalectl and the virtual scale (scripts/scalectl,
# scripts/virtual-scale).
tools: deps $(WIN)/CMakeCache.txt $(NATIVE)/CMakeCache.txt
	cmake --build $(WIN) --target Bilanco scalectl -j $(JOBS)
	cmake --build $(NATIVE) --target virtual_scale -j $(JOBS)

win: deps $(WIN)/CMakeCache.txt
	cmake --build $(WIN) -j $(JOBS)

win64: deps $(WIN64)/CMakeCache.txt
	cmake --build $(WIN64) -j $(JOBS)

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j $(JOBS)

test: win win64 native dist
	scripts/run-tests.sh

# The engine's native groups, without Wine: the POSIX line against the virtual scale on a pty,
# the exchange machine, the operation machine, the goods list and the scale data. The last line
# is "N passed, N failed", as make test's.
ENGINE_TESTS := engine posix_line rfc2217_line scale_link operations goods_list scale_data
engine-test: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) --target $(addsuffix _tests,$(ENGINE_TESTS)) -j $(JOBS)
	scripts/run-engine-tests.sh $(foreach group,$(ENGINE_TESTS),$(NATIVE)/tests/native/$(group)/$(group)_tests)

# The demo runs on the DLL that ships, as the suite does.
# The builds are quiet: their output is shown only when one fails, so the demo's first line is
# the first thing on the screen.
demo: deps
	@echo "make demo: building the component, scalectl, the virtual scale and the demo (output shown only on failure)"
	@log=$$(mktemp); \
	if $(MAKE) --no-print-directory tools ship >"$$log" 2>&1 && \
	   cmake --build $(WIN) --target demo -j $(JOBS) >>"$$log" 2>&1; then rm -f "$$log"; \
	else cat "$$log"; rm -f "$$log"; echo "make demo: the build failed (its output above)"; exit 1; fi
	@scripts/demo.sh

bench: deps $(WIN)/CMakeCache.txt $(NATIVE)/CMakeCache.txt
	cmake --build $(WIN) --target Bilanco bench -j $(JOBS)
	cmake --build $(NATIVE) --target virtual_scale -j $(JOBS)
	scripts/bench.sh $(BENCH_FLAGS)

FUZZ_SECONDS ?= 600
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz.sh

clean:
	rm -rf build
