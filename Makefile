# The two commands of the README:
#   make run    builds tessex and starts it on the bundled sample levels
#   make test   builds everything, normally and under the sanitizers, and
#               runs every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test check-deps build build-asan bench clean

all: build

check-deps:
	@sh tools/checkdeps

build: check-deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan: check-deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

# The levels are copied into build/play, so that the answer files of a
# session land there and not in the source tree.
run: build
	mkdir -p build/play
	cp -n levels/*.TXT build/play/
	@echo "Levels: $$(cd build/play && ls *.TXT | sed 's/\.TXT$$//' | tr '\n' ' ')"
	cd build/play && ../tessex

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-asan
