# The two everyday commands: `make test` and `make bench` (see README.md).
JOBS ?= $(shell nproc)

.PHONY: deps test bench clean

deps:
	./scripts/install-deps

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/run-benchmarks build/release

clean:
	rm -rf build
