/**@file   scipapi.h
 * @brief  the part of SCIP's C interface that slotsolve uses
 *
 * Where SCIP 10.0's own headers can be reached (an installation on the include path), they are used,
 * whatever the order in which a program includes them and ours. Our declarations below, written from
 * SCIP 10.0's public interface, stand in only where none can be reached: the pinned PySCIPOpt
 * wheel, whose libscip the build links, brings no headers.
 * SLOTSOLVE_WITH_SCIP_HEADERS demands SCIP's headers, SLOTSOLVE_WITHOUT_SCIP_HEADERS our declarations.
 * Values and prototypes must match SCIP 10.0 exactly: SCIP's headers of another release are refused,
 * and at run time main() and SCIPincludeRelaxlagrangian() refuse any other major.minor library.
 */

#ifndef SLOTSOLVE_SCIPAPI_H
#define SLOTSOLVE_SCIPAPI_H

#define SLOT_SCIP_VERSION_MAJOR 10
#define SLOT_SCIP_VERSION_MINOR 0

#if !defined(SLOTSOLVE_WITH_SCIP_HEADERS) && !defined(SLOTSOLVE_WITHOUT_SCIP_HEADERS)
/* SCIP's headers included first: ours would clash with them. Most include def.h; these type headers
 * declare enumerations of ours without it */
#if defined(__SCIP_DEF_H__) || defined(__SCIP_TYPE_RETCODE_H__) || defined(__SCIP_TYPE_RESULT_H__) \
   || defined(__SCIP_TYPE_SET_H__) || defined(__SCIP_TYPE_STAT_H__)
#define SLOTSOLVE_WITH_SCIP_HEADERS
/* SCIP's headers included later would clash with ours too: where SCIP 10.0's can be reached, take them
 * now. A SCIP of another release on the include path (an old one in /usr/include, say) is passed over:
 * a program that includes only our headers still compiles against the declarations below. */
#elif defined(__has_include)
#if __has_include(<scip/scip.h>) && __has_include(<scip/config.h>)
#include <scip/config.h>
#if defined(SCIP_VERSION_MAJOR) && defined(SCIP_VERSION_MINOR)
#if SCIP_VERSION_MAJOR == SLOT_SCIP_VERSION_MAJOR && SCIP_VERSION_MINOR == SLOT_SCIP_VERSION_MINOR
#define SLOTSOLVE_WITH_SCIP_HEADERS
#endif
#endif
#endif
#endif
#endif

#ifdef SLOTSOLVE_WITH_SCIP_HEADERS

#include <scip/scip.h>
#include <scip/scipdefplugins.h>
#include <scip/scipshell.h>
#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>
#include <scip/cons_logicor.h>
#include <scip/cons_knapsack.h>
#include <scip/cons_varbound.h>

#if !defined(SCIP_VERSION_MAJOR) || !defined(SCIP_VERSION_MINOR) || SCIP_VERSION_MAJOR != SLOT_SCIP_VERSION_MAJOR \
   || SCIP_VERSION_MINOR != SLOT_SCIP_VERSION_MINOR
#error "slotsolve's modules need SCIP 10.0; the SCIP headers included are of another release"
#endif

#else

#include <cstddef>
#include <cstdio>

extern "C" {

/*
 * basic types (def.h, type_*.h)
 */

typedef double SCIP_Real;
typedef unsigned int SCIP_Bool;
typedef long long SCIP_Longint;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

/** a value that is not valid (def.h) */
#define SCIP_INVALID (double)1e+99

/* The struct types from here on are only declared, so this header allows pointers to them but no
   sizeof and no member access. The tag Scip and the typedef SCIP name the same type, which is why
   prototypes may use either. */
typedef struct Scip SCIP;
typedef struct SCIP_Var SCIP_VAR;
typedef struct SCIP_Cons SCIP_CONS;
typedef struct SCIP_Conshdlr SCIP_CONSHDLR;
typedef struct SCIP_Relax SCIP_RELAX;
/* SCIP leaves this struct, like SCIP_ProbData and SCIP_VarData, for the user of the library to
   define. SCIP passes the pointer around without looking inside, and a module must define the
   struct before it can allocate one by sizeof. */
typedef struct SCIP_RelaxData SCIP_RELAXDATA;
typedef struct SCIP_Sol SCIP_SOL;
typedef struct SCIP_Heur SCIP_HEUR;
typedef struct SCIP_Node SCIP_NODE;
typedef struct SCIP_HashMap SCIP_HASHMAP;
typedef struct SCIP_Messagehdlr SCIP_MESSAGEHDLR;
typedef struct SCIP_ProbData SCIP_PROBDATA;
typedef struct SCIP_VarData SCIP_VARDATA;
typedef struct BMS_BlkMem BMS_BLKMEM;
typedef struct BMS_BufMem BMS_BUFMEM;

/** return codes (type_retcode.h) */
enum SCIP_Retcode
{
   /* Success is 1 and the general error is 0, while the other failures are negative and so count
      as true. A code must therefore be compared with SCIP_OKAY; a plain truth test would take -1
      for success. */
   SCIP_OKAY               =  +1,
   SCIP_ERROR              =   0,
   SCIP_NOMEMORY           =  -1,
   SCIP_READERROR          =  -2,
   SCIP_WRITEERROR         =  -3,
   SCIP_NOFILE             =  -4,
   SCIP_FILECREATEERROR    =  -5,
   SCIP_LPERROR            =  -6,
   SCIP_NOPROBLEM          =  -7,
   SCIP_INVALIDCALL        =  -8,
   SCIP_INVALIDDATA        =  -9,
   SCIP_INVALIDRESULT      = -10,
   SCIP_PLUGINNOTFOUND     = -11,
   SCIP_PARAMETERUNKNOWN   = -12,
   SCIP_PARAMETERWRONGTYPE = -13,
   SCIP_PARAMETERWRONGVAL  = -14,
   SCIP_KEYALREADYEXISTING = -15,
   SCIP_MAXDEPTHLEVEL      = -16,
   SCIP_BRANCHERROR        = -17,
   SCIP_NOTIMPLEMENTED     = -18
};
typedef enum SCIP_Retcode SCIP_RETCODE;

/** results of callbacks (type_result.h) */
enum SCIP_Result
{
   SCIP_DIDNOTRUN   =  1,
   SCIP_DELAYED     =  2,
   SCIP_DIDNOTFIND  =  3,
   SCIP_FEASIBLE    =  4,
   SCIP_INFEASIBLE  =  5,
   SCIP_UNBOUNDED   =  6,
   SCIP_CUTOFF      =  7,
   SCIP_SEPARATED   =  8,
   SCIP_NEWROUND    =  9,
   SCIP_REDUCEDDOM  = 10,
   SCIP_CONSADDED   = 11,
   SCIP_CONSCHANGED = 12,
   SCIP_BRANCHED    = 13,
   SCIP_SOLVELP     = 14,
   SCIP_FOUNDSOL    = 15,
   SCIP_SUSPENDED   = 16,
   SCIP_SUCCESS     = 17,
   SCIP_DELAYNODE   = 18
};
typedef enum SCIP_Result SCIP_RESULT;

/** solving stages (type_set.h) */
enum SCIP_Stage
{
   /* The values rise in the order in which a solve passes through the stages, so ranges can be
      tested by comparison: 3 to 9 runs from the transformed problem to the running search. */
   SCIP_STAGE_INIT         =  0,
   SCIP_STAGE_PROBLEM      =  1,
   SCIP_STAGE_TRANSFORMING =  2,
   SCIP_STAGE_TRANSFORMED  =  3,
   SCIP_STAGE_INITPRESOLVE =  4,
   SCIP_STAGE_PRESOLVING   =  5,
   SCIP_STAGE_EXITPRESOLVE =  6,
   SCIP_STAGE_PRESOLVED    =  7,
   SCIP_STAGE_INITSOLVE    =  8,
   SCIP_STAGE_SOLVING      =  9,
   SCIP_STAGE_SOLVED       = 10,
   SCIP_STAGE_EXITSOLVE    = 11,
   SCIP_STAGE_FREETRANS    = 12,
   SCIP_STAGE_FREE         = 13
};
typedef enum SCIP_Stage SCIP_STAGE;

/** solving status (type_stat.h); SCIP 10 renumbered these */
enum SCIP_Status
{
   /* The numbers are grouped: 0 to 4 describe what is known of the problem, 10 and 11 an outside
      interruption, and 20 to 30 a limit that was reached. After a limit the bounds still hold, but
      optimality is not proven. */
   SCIP_STATUS_UNKNOWN        =  0,
   SCIP_STATUS_OPTIMAL        =  1,
   SCIP_STATUS_INFEASIBLE     =  2,
   SCIP_STATUS_UNBOUNDED      =  3,
   SCIP_STATUS_INFORUNBD      =  4,
   SCIP_STATUS_USERINTERRUPT  = 10,
   SCIP_STATUS_TERMINATE      = 11,
   SCIP_STATUS_NODELIMIT      = 20,
   SCIP_STATUS_TOTALNODELIMIT = 21,
   SCIP_STATUS_STALLNODELIMIT = 22,
   SCIP_STATUS_TIMELIMIT      = 23,
   SCIP_STATUS_MEMLIMIT       = 24,
   SCIP_STATUS_GAPLIMIT       = 25,
   SCIP_STATUS_PRIMALLIMIT    = 26,
   SCIP_STATUS_DUALLIMIT      = 27,
   SCIP_STATUS_SOLLIMIT       = 28,
   SCIP_STATUS_BESTSOLLIMIT   = 29,
   SCIP_STATUS_RESTARTLIMIT   = 30
};
typedef enum SCIP_Status SCIP_STATUS;

/** objective sense (type_prob.h) */
enum SCIP_Objsense
{
   /* The values act as signs. SCIP minimises internally, so a maximisation objective is multiplied
      by -1: leaving offset and scaling aside, an original value of 7 is -7 in the transformed
      problem. */
   SCIP_OBJSENSE_MAXIMIZE = -1,
   SCIP_OBJSENSE_MINIMIZE = +1
};
typedef enum SCIP_Objsense SCIP_OBJSENSE;

/** parameter settings of the emphasis setters (type_paramset.h) */
enum SCIP_ParamSetting
{
   /* Zero restores the defaults; switching a plug-in group off takes the value 3. */
   SCIP_PARAMSETTING_DEFAULT    = 0,
   SCIP_PARAMSETTING_AGGRESSIVE = 1,
   SCIP_PARAMSETTING_FAST       = 2,
   SCIP_PARAMSETTING_OFF        = 3
};
typedef enum SCIP_ParamSetting SCIP_PARAMSETTING;

/** variable types (type_var.h) */
enum SCIP_Vartype
{
   /* The type alone does not settle integrality in SCIP 10, where a variable of continuous type
      can be marked as implied integral. SCIPvarIsIntegral takes both into account. */
   SCIP_VARTYPE_BINARY     = 0,
   SCIP_VARTYPE_INTEGER    = 1,
   SCIP_VARTYPE_IMPLINT    = 2,            /* deprecated in SCIP 10 */
   SCIP_VARTYPE_CONTINUOUS = 3
};
typedef enum SCIP_Vartype SCIP_VARTYPE;

/** verbosity levels of SCIP's messages (type_message.h) */
enum SCIP_VerbLevel
{
   SCIP_VERBLEVEL_NONE    = 0,
   SCIP_VERBLEVEL_DIALOG  = 1,
   SCIP_VERBLEVEL_MINIMAL = 2,
   SCIP_VERBLEVEL_NORMAL  = 3,
   SCIP_VERBLEVEL_HIGH    = 4,
   SCIP_VERBLEVEL_FULL    = 5
};
typedef enum SCIP_VerbLevel SCIP_VERBLEVEL;

/*
 * relaxator callbacks (type_relax.h)
 */

#define SCIP_DECL_RELAXCOPY(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax)
#define SCIP_DECL_RELAXFREE(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax)
#define SCIP_DECL_RELAXINIT(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax)
#define SCIP_DECL_RELAXEXIT(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax)
#define SCIP_DECL_RELAXINITSOL(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax)
#define SCIP_DECL_RELAXEXITSOL(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax)
#define SCIP_DECL_RELAXEXEC(x) SCIP_RETCODE x (SCIP* scip, SCIP_RELAX* relax, SCIP_Real* lowerbound, SCIP_RESULT* result)

/*
 * user data callbacks of variables (type_var.h)
 */

#define SCIP_DECL_VARDELORIG(x) SCIP_RETCODE x (SCIP* scip, SCIP_VAR* var, SCIP_VARDATA** vardata)
#define SCIP_DECL_VARTRANS(x) SCIP_RETCODE x (SCIP* scip, SCIP_VAR* sourcevar, SCIP_VARDATA* sourcedata, \
      SCIP_VAR* targetvar, SCIP_VARDATA** targetdata)
#define SCIP_DECL_VARDELTRANS(x) SCIP_RETCODE x (SCIP* scip, SCIP_VAR* var, SCIP_VARDATA** vardata)
#define SCIP_DECL_VARCOPY(x) SCIP_RETCODE x (SCIP* scip, SCIP* sourcescip, SCIP_VAR* sourcevar, \
      SCIP_VARDATA* sourcedata, SCIP_HASHMAP* varmap, SCIP_HASHMAP* consmap, SCIP_VAR* targetvar, \
      SCIP_VARDATA** targetdata, SCIP_RESULT* result)

/*
 * messages and errors (pub_message.h, scip_message.h, scip_general.h)
 */

void SCIPmessagePrintErrorHeader(const char* sourcefile, int sourceline);
void SCIPmessagePrintError(const char* formatstr, ...);
void SCIPprintError(SCIP_RETCODE retcode);
void SCIPwarningMessage(SCIP* scip, const char* formatstr, ...);
void SCIPinfoMessage(SCIP* scip, FILE* file, const char* formatstr, ...);
void SCIPverbMessage(SCIP* scip, SCIP_VERBLEVEL msgverblevel, FILE* file, const char* formatstr, ...);
void SCIPsetMessagehdlrQuiet(SCIP* scip, SCIP_Bool quiet);

/*
 * memory (memory.h, scip_mem.h)
 */

BMS_BLKMEM* SCIPblkmem(SCIP* scip);
/* SCIP keeps two pools. Buffer memory is for short-lived arrays and is meant to be given back in
   reverse order of allocation; block memory is for longer-lived data and needs the original size
   when it is freed. */
BMS_BUFMEM* SCIPbuffer(SCIP* scip);

void* BMSallocMemory_call(size_t size, const char* filename, int line);
void BMSfreeMemory_call(void** ptr, const char* filename, int line);
void* BMSallocBlockMemory_call(BMS_BLKMEM* blkmem, size_t size, const char* filename, int line);
void* BMSallocBlockMemoryArray_call(BMS_BLKMEM* blkmem, size_t num, size_t typesize, const char* filename, int line);
void* BMSduplicateBlockMemoryArray_call(BMS_BLKMEM* blkmem, const void* source, size_t num, size_t typesize,
   const char* filename, int line);
void BMSfreeBlockMemory_call(BMS_BLKMEM* blkmem, void** ptr, size_t size, const char* filename, int line);
void BMSfreeBlockMemoryNull_call(BMS_BLKMEM* blkmem, void** ptr, size_t size, const char* filename, int line);
void* BMSallocBufferMemoryArray_call(BMS_BUFMEM* buffer, size_t num, size_t typesize, const char* filename, int line);
void* BMSreallocBufferMemoryArray_call(BMS_BUFMEM* buffer, void* ptr, size_t num, size_t typesize,
   const char* filename, int line);
void BMSfreeBufferMemory_call(BMS_BUFMEM* buffer, void** ptr, const char* filename, int line);
void BMSfreeBufferMemoryNull_call(BMS_BUFMEM* buffer, void** ptr, const char* filename, int line);
long long BMSgetBlockMemoryUsed_call(const BMS_BLKMEM* blkmem);
size_t BMSgetNUsedBufferMemory(BMS_BUFMEM* buffer);
SCIP_Longint SCIPgetMemUsed(SCIP* scip);

/*
 * general, parameters, plug-ins
 */

SCIP_RETCODE SCIPcreate(SCIP** scip);
SCIP_RETCODE SCIPfree(SCIP** scip);
/* Has to run before problems are read or constraints built in a fresh SCIP instance, since the
   file readers and the constraint handlers are themselves plug-ins. */
SCIP_RETCODE SCIPincludeDefaultPlugins(SCIP* scip);
SCIP_RETCODE SCIPprocessShellArguments(SCIP* scip, int argc, char** argv, const char* defaultsetname);
int SCIPmajorVersion(void);
int SCIPminorVersion(void);
int SCIPtechVersion(void);
SCIP_Real SCIPversion(void);
SCIP_STAGE SCIPgetStage(SCIP* scip);
SCIP_STATUS SCIPgetStatus(SCIP* scip);
SCIP_Bool SCIPisStopped(SCIP* scip);

SCIP_RETCODE SCIPsetIntParam(SCIP* scip, const char* name, int value);
SCIP_RETCODE SCIPgetIntParam(SCIP* scip, const char* name, int* value);
SCIP_RETCODE SCIPsetRealParam(SCIP* scip, const char* name, SCIP_Real value);
SCIP_RETCODE SCIPgetRealParam(SCIP* scip, const char* name, SCIP_Real* value);
SCIP_RETCODE SCIPsetBoolParam(SCIP* scip, const char* name, SCIP_Bool value);
SCIP_RETCODE SCIPsetLongintParam(SCIP* scip, const char* name, SCIP_Longint value);
SCIP_RETCODE SCIPgetLongintParam(SCIP* scip, const char* name, SCIP_Longint* value);
SCIP_RETCODE SCIPfixParam(SCIP* scip, const char* name);
SCIP_Bool SCIPisParamFixed(SCIP* scip, const char* name);
SCIP_RETCODE SCIPunfixParam(SCIP* scip, const char* name);
SCIP_RETCODE SCIPsetHeuristics(SCIP* scip, SCIP_PARAMSETTING paramsetting, SCIP_Bool quiet);
SCIP_RETCODE SCIPsetSeparating(SCIP* scip, SCIP_PARAMSETTING paramsetting, SCIP_Bool quiet);

/*
 * relaxators (scip_relax.h, pub_relax.h)
 */

SCIP_RETCODE SCIPincludeRelaxBasic(SCIP* scip, SCIP_RELAX** relaxptr, const char* name, const char* desc,
   int priority, int freq, SCIP_DECL_RELAXEXEC((*relaxexec)), SCIP_RELAXDATA* relaxdata);
SCIP_RETCODE SCIPsetRelaxCopy(SCIP* scip, SCIP_RELAX* relax, SCIP_DECL_RELAXCOPY((*relaxcopy)));
SCIP_RETCODE SCIPsetRelaxFree(SCIP* scip, SCIP_RELAX* relax, SCIP_DECL_RELAXFREE((*relaxfree)));
SCIP_RETCODE SCIPsetRelaxInit(SCIP* scip, SCIP_RELAX* relax, SCIP_DECL_RELAXINIT((*relaxinit)));
SCIP_RETCODE SCIPsetRelaxInitsol(SCIP* scip, SCIP_RELAX* relax, SCIP_DECL_RELAXINITSOL((*relaxinitsol)));
SCIP_RETCODE SCIPsetRelaxExitsol(SCIP* scip, SCIP_RELAX* relax, SCIP_DECL_RELAXEXITSOL((*relaxexitsol)));
SCIP_RELAX* SCIPfindRelax(SCIP* scip, const char* name);
void SCIPrelaxSetData(SCIP_RELAX* relax, SCIP_RELAXDATA* relaxdata);
SCIP_RELAXDATA* SCIPrelaxGetData(SCIP_RELAX* relax);
const char* SCIPrelaxGetName(SCIP_RELAX* relax);
SCIP_Longint SCIPrelaxGetNCalls(SCIP_RELAX* relax);
SCIP_Real SCIPrelaxGetTime(SCIP_RELAX* relax);
SCIP_RETCODE SCIPclearRelaxSolVals(SCIP* scip, SCIP_RELAX* relax);
void SCIPrelaxMarkUnsolved(SCIP_RELAX* relax);

/*
 * problem, variables, constraints
 */

SCIP_RETCODE SCIPcreateProbBasic(SCIP* scip, const char* name);
SCIP_RETCODE SCIPreadProb(SCIP* scip, const char* filename, const char* extension);
const char* SCIPgetProbName(SCIP* scip);
SCIP_RETCODE SCIPsetObjsense(SCIP* scip, SCIP_OBJSENSE objsense);
SCIP_OBJSENSE SCIPgetObjsense(SCIP* scip);
SCIP_RETCODE SCIPaddOrigObjoffset(SCIP* scip, SCIP_Real addval);
SCIP_Real SCIPgetOrigObjoffset(SCIP* scip);
SCIP_Real SCIPgetTransObjoffset(SCIP* scip);
SCIP_RETCODE SCIPsetObjlimit(SCIP* scip, SCIP_Real objlimit);
SCIP_Real SCIPgetObjlimit(SCIP* scip);

int SCIPgetNVars(SCIP* scip);
/* The array belongs to SCIP and has SCIPgetNVars entries. It holds original variables before the
   transformation and active transformed ones afterwards, and adding or deleting variables can
   invalidate it. */
SCIP_VAR** SCIPgetVars(SCIP* scip);
int SCIPgetNConss(SCIP* scip);
SCIP_CONS** SCIPgetConss(SCIP* scip);

SCIP_RETCODE SCIPcreateVar(SCIP* scip, SCIP_VAR** var, const char* name, SCIP_Real lb, SCIP_Real ub, SCIP_Real obj,
   SCIP_VARTYPE vartype, SCIP_Bool initial, SCIP_Bool removable, SCIP_DECL_VARDELORIG((*vardelorig)),
   SCIP_DECL_VARTRANS((*vartrans)), SCIP_DECL_VARDELTRANS((*vardeltrans)), SCIP_DECL_VARCOPY((*varcopy)),
   SCIP_VARDATA* vardata);
SCIP_RETCODE SCIPcreateVarBasic(SCIP* scip, SCIP_VAR** var, const char* name, SCIP_Real lb, SCIP_Real ub,
   SCIP_Real obj, SCIP_VARTYPE vartype);
SCIP_RETCODE SCIPaddVar(SCIP* scip, SCIP_VAR* var);
SCIP_RETCODE SCIPreleaseVar(SCIP* scip, SCIP_VAR** var);
SCIP_RETCODE SCIPgetNegatedVar(SCIP* scip, SCIP_VAR* var, SCIP_VAR** negvar);
SCIP_RETCODE SCIPaddVarObj(SCIP* scip, SCIP_VAR* var, SCIP_Real addobj);
SCIP_RETCODE SCIPchgVarObj(SCIP* scip, SCIP_VAR* var, SCIP_Real newobj);

const char* SCIPvarGetName(SCIP_VAR* var);
int SCIPvarGetIndex(SCIP_VAR* var);
/* The position in the SCIPgetVars array, or -1 for a variable that is not active, such as a
   negated one. It can change as variables come and go, while SCIPvarGetIndex stays fixed, so check
   for -1 before indexing with it. */
int SCIPvarGetProbindex(SCIP_VAR* var);
SCIP_Real SCIPvarGetObj(SCIP_VAR* var);
SCIP_Real SCIPvarGetLbGlobal(SCIP_VAR* var);
SCIP_Real SCIPvarGetUbGlobal(SCIP_VAR* var);
SCIP_VARTYPE SCIPvarGetType(SCIP_VAR* var);
SCIP_Bool SCIPvarIsIntegral(SCIP_VAR* var);
/* A negated binary variable stands for 1 - x: it contributes 1 to a row when x is 0. Constraints
   may list it although SCIPgetVars does not. */
SCIP_Bool SCIPvarIsNegated(SCIP_VAR* var);
SCIP_VAR* SCIPvarGetTransVar(SCIP_VAR* var);
SCIP_VARDATA* SCIPvarGetData(SCIP_VAR* var);
void SCIPvarSetData(SCIP_VAR* var, SCIP_VARDATA* vardata);

SCIP_RETCODE SCIPaddCons(SCIP* scip, SCIP_CONS* cons);
SCIP_RETCODE SCIPdelCons(SCIP* scip, SCIP_CONS* cons);
SCIP_RETCODE SCIPreleaseCons(SCIP* scip, SCIP_CONS** cons);
const char* SCIPconsGetName(SCIP_CONS* cons);
SCIP_CONSHDLR* SCIPconsGetHdlr(SCIP_CONS* cons);
SCIP_Bool SCIPconsIsConflict(SCIP_CONS* cons);
const char* SCIPconshdlrGetName(SCIP_CONSHDLR* conshdlr);
SCIP_Real SCIPconsGetLhs(SCIP* scip, SCIP_CONS* cons, SCIP_Bool* success);
SCIP_Real SCIPconsGetRhs(SCIP* scip, SCIP_CONS* cons, SCIP_Bool* success);
SCIP_RETCODE SCIPgetConsNVars(SCIP* scip, SCIP_CONS* cons, int* nvars, SCIP_Bool* success);
SCIP_RETCODE SCIPgetConsVars(SCIP* scip, SCIP_CONS* cons, SCIP_VAR** vars, int varssize, SCIP_Bool* success);

SCIP_RETCODE SCIPcreateConsBasicLinear(SCIP* scip, SCIP_CONS** cons, const char* name, int nvars, SCIP_VAR** vars,
   SCIP_Real* vals, SCIP_Real lhs, SCIP_Real rhs);
/* The set constraints differ only in their sense over binary variables: partitioning asks for a
   sum of exactly 1, packing at most 1 and covering at least 1. Logicor also means at least 1, but
   has a handler of its own. */
SCIP_RETCODE SCIPcreateConsBasicSetpart(SCIP* scip, SCIP_CONS** cons, const char* name, int nvars, SCIP_VAR** vars);
SCIP_RETCODE SCIPcreateConsBasicSetpack(SCIP* scip, SCIP_CONS** cons, const char* name, int nvars, SCIP_VAR** vars);
SCIP_RETCODE SCIPcreateConsBasicSetcover(SCIP* scip, SCIP_CONS** cons, const char* name, int nvars, SCIP_VAR** vars);
SCIP_RETCODE SCIPcreateConsBasicLogicor(SCIP* scip, SCIP_CONS** cons, const char* name, int nvars, SCIP_VAR** vars);
SCIP_RETCODE SCIPcreateConsBasicKnapsack(SCIP* scip, SCIP_CONS** cons, const char* name, int nvars, SCIP_VAR** vars,
   SCIP_Longint* weights, SCIP_Longint capacity);
/* Represents lhs <= var + vbdcoef * vbdvar <= rhs. For x <= 4y pass the coefficient -4, minus
   SCIPinfinity as lhs and 0 as rhs. */
SCIP_RETCODE SCIPcreateConsBasicVarbound(SCIP* scip, SCIP_CONS** cons, const char* name, SCIP_VAR* var,
   SCIP_VAR* vbdvar, SCIP_Real vbdcoef, SCIP_Real lhs, SCIP_Real rhs);

/*
 * numerics
 */

SCIP_Real SCIPinfinity(SCIP* scip);
SCIP_Bool SCIPisInfinity(SCIP* scip, SCIP_Real val);
SCIP_Real SCIPfeastol(SCIP* scip);

/*
 * copying, hash maps
 */

SCIP_RETCODE SCIPhashmapCreate(SCIP_HASHMAP** hashmap, BMS_BLKMEM* blkmem, int mapsize);
void SCIPhashmapFree(SCIP_HASHMAP** hashmap);
void* SCIPhashmapGetImage(SCIP_HASHMAP* hashmap, void* origin);
SCIP_RETCODE SCIPcopy(SCIP* sourcescip, SCIP* targetscip, SCIP_HASHMAP* varmap, SCIP_HASHMAP* consmap,
   const char* suffix, SCIP_Bool global, SCIP_Bool enablepricing, SCIP_Bool threadsafe, SCIP_Bool passmessagehdlr,
   SCIP_Bool* valid);
SCIP_RETCODE SCIPcopyLimits(SCIP* sourcescip, SCIP* targetscip);

/*
 * solving, solutions
 */

SCIP_RETCODE SCIPtransformProb(SCIP* scip);
/* Returns to the problem stage, where the original problem can be changed and solved again. The
   search tree and its bounds are lost, so read results before calling it. */
SCIP_RETCODE SCIPfreeTransform(SCIP* scip);
/* Transforms and presolves by itself where that is still to be done. Reaching a limit or proving
   infeasibility also returns SCIP_OKAY, so the outcome has to be read from SCIPgetStatus. */
SCIP_RETCODE SCIPsolve(SCIP* scip);
SCIP_RETCODE SCIPinterruptSolve(SCIP* scip);
SCIP_RETCODE SCIPprintOrigProblem(SCIP* scip, FILE* file, const char* extension, SCIP_Bool genericnames);
SCIP_Real SCIPgetPrimalbound(SCIP* scip);
/* Given in the original problem's sense, with offset and scaling applied, while
   SCIPnodeGetLowerbound refers to the transformed problem. The two must not be compared without
   conversion. */
SCIP_Real SCIPgetDualbound(SCIP* scip);
SCIP_Real SCIPgetSolvingTime(SCIP* scip);
/* The root has depth 0; -1 means there is no current node. */
int SCIPgetDepth(SCIP* scip);
SCIP_NODE* SCIPgetCurrentNode(SCIP* scip);
SCIP_Longint SCIPnodeGetNumber(SCIP_NODE* node);
SCIP_Real SCIPnodeGetLowerbound(SCIP_NODE* node);
SCIP_Longint SCIPgetNNodes(SCIP* scip);
int SCIPgetNRuns(SCIP* scip);
SCIP_Longint SCIPgetNLPIterations(SCIP* scip);

/* NULL when no solution is known. Test for it before calling SCIPgetSolVal, which takes a NULL
   solution to mean the current LP or pseudo solution and returns its values without an error. */
SCIP_SOL* SCIPgetBestSol(SCIP* scip);
SCIP_SOL** SCIPgetSols(SCIP* scip);
int SCIPgetNSols(SCIP* scip);
SCIP_Real SCIPgetSolVal(SCIP* scip, SCIP_SOL* sol, SCIP_VAR* var);
SCIP_RETCODE SCIPgetSolVals(SCIP* scip, SCIP_SOL* sol, int nvars, SCIP_VAR** vars, SCIP_Real* vals);
SCIP_Real SCIPgetSolOrigObj(SCIP* scip, SCIP_SOL* sol);
SCIP_Real SCIPgetSolTransObj(SCIP* scip, SCIP_SOL* sol);
SCIP_RETCODE SCIPprintSol(SCIP* scip, SCIP_SOL* sol, FILE* file, SCIP_Bool printzeros);
SCIP_RETCODE SCIPprintBestSol(SCIP* scip, FILE* file, SCIP_Bool printzeros);
SCIP_RETCODE SCIPcreateSol(SCIP* scip, SCIP_SOL** sol, SCIP_HEUR* heur);
SCIP_RETCODE SCIPsetSolVal(SCIP* scip, SCIP_SOL* sol, SCIP_VAR* var, SCIP_Real val);
/* Stores a copy if the solution passes the requested checks, and reports through stored whether it
   was kept. The caller still owns sol and must free it; rejection is not an error code. */
SCIP_RETCODE SCIPtrySol(SCIP* scip, SCIP_SOL* sol, SCIP_Bool printreason, SCIP_Bool completely,
   SCIP_Bool checkbounds, SCIP_Bool checkintegrality, SCIP_Bool checklprows, SCIP_Bool* stored);
SCIP_RETCODE SCIPfreeSol(SCIP* scip, SCIP_SOL** sol);

} /* extern "C" */

#endif /* SLOTSOLVE_WITH_SCIP_HEADERS */


/*
 * checking and memory macros shared by the modules
 *
 * Each module defines SLOT_SOURCE (its name in error headers) and SLOT_MEMFILE (the source path that
 * its memory requests pass to SCIP's memory layer) before using them.
 */

/** check a call in a routine that cannot return the code at once: a failure is reported with the call's
 *  line, and the code is the expression's value */
#define SLOT_CHECK(x) slotCheck((x), SLOT_SOURCE, __LINE__)

static inline SCIP_RETCODE slotCheck(SCIP_RETCODE code, const char* source, int line)
{
   if( code != SCIP_OKAY )
   {
      SCIPmessagePrintErrorHeader(source, line);
      SCIPmessagePrintError("Error <%d> in function call\n", (int)code);
   }
   return code;
}

/** check a SCIP call: on failure print SCIP's error header with the module's name and line, pass the code on */
#define SLOT_CALL(x)                                                                   \
   do                                                                                  \
   {                                                                                   \
      SCIP_RETCODE _restat_ = SLOT_CHECK(x);                                           \
      if( _restat_ != SCIP_OKAY )                                                      \
         return _restat_;                                                              \
   }                                                                                   \
   while( 0 )

/** like SLOT_CALL, for a routine that gives back what it took before it passes the code on: a failure is
 *  reported, its code stored in retcode, and the routine goes on at the label */
#define SLOT_CALL_TERMINATE(retcode, x, label)                                         \
   do                                                                                  \
   {                                                                                   \
      SCIP_RETCODE _restat_ = SLOT_CHECK(x);                                           \
      if( _restat_ != SCIP_OKAY )                                                      \
      {                                                                                \
         (retcode) = _restat_;                                                         \
         goto label;                                                                   \
      }                                                                                \
   }                                                                                   \
   while( 0 )

/** pass on the code of a routine that has printed its own report */
#define SLOT_PASS(x)                                                                   \
   do                                                                                  \
   {                                                                                   \
      SCIP_RETCODE _restat_ = (x);                                                     \
      if( _restat_ != SCIP_OKAY )                                                      \
         return _restat_;                                                              \
   }                                                                                   \
   while( 0 )

/** the SCIP index that variable indices count from: that of the first variable of the array, 0 without any */
static inline int slotBaseIndex(SCIP_VAR** vars, int nvars)
{
   return nvars > 0 ? SCIPvarGetIndex(vars[0]) : 0;
}

/** a variable's variable index: its SCIP index relative to the base; it is the variable's position in the
 *  array where SCIP created the variables in the array's order */
static inline int slotVarIndex(SCIP_VAR* var, int baseindex)
{
   return SCIPvarGetIndex(var) - baseindex;
}

/* Memory requests yield SCIP's return code, as SCIP's own allocation macros do, so that a request and
 * its check are one statement, SLOT_CALL( SLOT_ALLOC_...(...) ), and a failure is reported with the
 * request's line. A failed allocation gives SCIP's out-of-memory code -1. */

template<typename T>
static inline SCIP_RETCODE slotTakeMemory(T** ptr, void* mem)
{
   *ptr = static_cast<T*>(mem);
   return mem != NULL ? SCIP_OKAY : SCIP_NOMEMORY;
}

#define SLOT_ALLOC_BUFFER_ARRAY(scip, ptr, num)                                        \
   slotTakeMemory((ptr), BMSallocBufferMemoryArray_call(SCIPbuffer(scip), (size_t)(num), sizeof(**(ptr)), \
         SLOT_MEMFILE, __LINE__))
/* a failed growth drops the old array inside SCIP's buffer: the pointer becomes NULL, with nothing to give back */
#define SLOT_REALLOC_BUFFER_ARRAY(scip, ptr, num)                                      \
   slotTakeMemory((ptr), BMSreallocBufferMemoryArray_call(SCIPbuffer(scip), (void*)*(ptr), (size_t)(num), \
         sizeof(**(ptr)), SLOT_MEMFILE, __LINE__))
#define SLOT_FREE_BUFFER(scip, ptr)                                                    \
   BMSfreeBufferMemoryNull_call(SCIPbuffer(scip), (void**)(ptr), SLOT_MEMFILE, __LINE__)
#define SLOT_ALLOC_BLOCK(scip, ptr)                                                    \
   slotTakeMemory((ptr), BMSallocBlockMemory_call(SCIPblkmem(scip), sizeof(**(ptr)), SLOT_MEMFILE, __LINE__))
#define SLOT_ALLOC_BLOCK_ARRAY(scip, ptr, num)                                         \
   slotTakeMemory((ptr), BMSallocBlockMemoryArray_call(SCIPblkmem(scip), (size_t)(num), sizeof(**(ptr)), \
         SLOT_MEMFILE, __LINE__))
#define SLOT_DUPLICATE_BLOCK_ARRAY(scip, ptr, source, num)                             \
   slotTakeMemory((ptr), BMSduplicateBlockMemoryArray_call(SCIPblkmem(scip), (const void*)(source), (size_t)(num), \
         sizeof(**(ptr)), SLOT_MEMFILE, __LINE__))
#define SLOT_FREE_BLOCK(scip, ptr)                                                     \
   BMSfreeBlockMemoryNull_call(SCIPblkmem(scip), (void**)(ptr), sizeof(**(ptr)), SLOT_MEMFILE, __LINE__)
#define SLOT_FREE_BLOCK_ARRAY(scip, ptr, num)                                          \
   BMSfreeBlockMemoryNull_call(SCIPblkmem(scip), (void**)(ptr), (size_t)(num) * sizeof(**(ptr)), SLOT_MEMFILE, __LINE__)
#define SLOT_ALLOC_MEMORY(ptr)                                                         \
   slotTakeMemory((ptr), BMSallocMemory_call(sizeof(**(ptr)), SLOT_MEMFILE, __LINE__))

#endif
