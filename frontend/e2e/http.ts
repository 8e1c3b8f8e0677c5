// The program's serve host and the fakes close a connection after a second without requests, and
// send no Keep-Alive hint; Node's fetch keeps an idle connection for four seconds and does not retry
// a request that a closing connection drops ("other side closed"). On a busy machine the tests'
// requests often came just as a server closed; each now takes a fresh connection.
import { Agent, setGlobalDispatcher } from 'undici';

setGlobalDispatcher(new Agent({ pipelining: 0 }));
