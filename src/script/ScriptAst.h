#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// The parsed form of a report script: expressions, statements, routines and the program.
// Names are kept as written (for messages) and folded to lower case (for look-ups).
namespace script {

struct Routine;

struct Expr {
    enum class Kind {
        Literal, // value
        Name,    // name
        Field,   // <...> in code: text holds what is between the angle brackets
        Member,  // base.name
        Index,   // base[args]
        Call,    // base(args)
        Unary,   // op args[0]
        Binary,  // args[0] op args[1]
        Set,     // [args]; a range a..b is a Binary with op Range
    };
    enum class Op {
        None,
        Add,
        Subtract,
        Multiply,
        Divide,
        IntDivide,
        Modulo,
        And,
        Or,
        Xor,
        Shl,
        Shr,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        In,
        Is,
        As,
        Not,
        Negate,
        Plus,
        Range,
    };
    Kind kind = Kind::Literal;
    Op op = Op::None;
    QVariant value;
    QString name;        // as written
    QString key;         // folded
    QString text;        // Field
    bool quoted = false; // Member: the name was written "in quotes" (Table."Field")
    int height = 1;      // levels of nodes from here down
    std::unique_ptr<Expr> base;
    std::vector<std::unique_ptr<Expr>> args;
    int line = 0, column = 0;
    // Where a Name lives, found once before the first run (NameResolver): a slot of its
    // routine's frame, or of the globals; Dynamic is looked up by name (with-blocks, the host).
    enum class Scope : char { Dynamic, Local, Global };
    mutable Scope scope = Scope::Dynamic;
    mutable int slot = -1;
    mutable const Routine* routine = nullptr; // the script's routine of that name
    mutable bool resolved = false;
    mutable bool builtin = false;      // a routine the interpreter itself knows (Inc, Length)
    mutable signed char builtinId = 0; // which one (InterpreterRoutine)
    // A name the code does not declare, outside with-blocks: its place in the interpreter's
    // cache of names whose value never changes in a run (the report's objects, constants).
    mutable int site = -1;
};

struct Stmt;
using StmtList = std::vector<std::unique_ptr<Stmt>>;

struct CaseBranch {
    std::vector<std::unique_ptr<Expr>> labels; // values or ranges
    std::unique_ptr<Stmt> body;
};

struct Stmt {
    enum class Kind {
        Empty,
        Block,  // body
        Assign, // target := value
        Call,   // value (a call or a name)
        If,     // value then first else second
        Case,   // value of branches else body
        For,    // target := value to/downto limit do first
        While,  // value do first
        Repeat, // body until value
        With,   // withs do first
        Try,    // body except/finally handler
        Exit,   // value: the result, when given
        Break,
        Continue,
        Raise, // value: the message
    };
    Kind kind = Kind::Empty;
    std::unique_ptr<Expr> target, value, limit;
    std::vector<std::unique_ptr<Expr>> withs;
    StmtList body, handler;
    std::unique_ptr<Stmt> first, second;
    std::vector<CaseBranch> branches;
    bool downTo = false;
    bool finally = false;
    int line = 0, column = 0;
};

// A declared variable (or constant, with init and isConst).
struct VarDecl {
    QString name, key;
    QString typeName; // folded; empty: variant
    bool isArray = false;
    std::vector<std::pair<std::unique_ptr<Expr>, std::unique_ptr<Expr>>> bounds; // empty: open array
    std::unique_ptr<Expr> init;
    bool isConst = false;
    int line = 0, column = 0;
};

struct Param {
    QString name, key, typeName;
    bool byRef = false;
    std::unique_ptr<Expr> defaultValue;
};

struct Routine {
    QString name, key;
    bool isFunction = false;
    QString resultType;
    std::vector<Param> params;
    std::vector<std::unique_ptr<VarDecl>> locals; // variables and constants, in order
    StmtList body;
    bool hasBody = false; // false: declared forward only
    int line = 0, column = 0, endLine = 0;
};

struct Program {
    std::vector<std::unique_ptr<VarDecl>> globals; // variables and constants, in order
    std::vector<std::unique_ptr<Routine>> routines;
    QHash<QString, const Routine*> routinesByKey;
    StmtList main;
    bool hasMain = false;
    int mainLine = 0;
    // Whether running it can do anything: a statement in the main block or a routine.
    bool hasStatements() const;
};

} // namespace script
