/*
 * Runs the length check, the parser and the code generator in that order, and the first failure
 * ends the compile. Program and diagnostics are emptied up front, so nothing from an earlier
 * compile survives.
 */
#include "wrangle/compiler/compile.h"

#include "wrangle/compiler/ast.h"
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/parser.h"

namespace zv::wrangle {

bool compile(std::string_view source, const CompileOptions& options, Program& program,
             std::vector<Diagnostic>& diagnostics) {
    program = Program{};
    diagnostics.clear();
    // A text of exactly 4194304 bytes still passes.
    if (source.size() > kMaxSnippetBytes) {
        diagnostics.push_back({"Snippet too long", SourceLoc{}});
        return false;
    }
    Ast ast;
    ParseError parseError;
    if (!parse(source, ast, parseError)) {
        diagnostics.push_back({parseError.message, parseError.loc});
        return false;
    }
    Compiler compiler(program, options, diagnostics);
    return compiler.run(ast);
}

}  // namespace zv::wrangle
